// Writing a recording while the run goes: the header, the front end's changes before each frame,
// the events and digests after it.
#include "replay/Recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/OutsideText.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "engine/ui/UiEventSystem.h"
#include "platform/RegularFile.h"
#include "platform/SystemLanguage.h"
#include "replay/RecordingText.h"
#include "replay/StateDigest.h"
#include "sdk/Random.h"

namespace qv {
namespace fs = std::filesystem;
namespace {

// Seventeen significant digits read back as the same double.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Nine significant digits read back as the same float.
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Compares bits, not values: 0 and -0 count as a change, and a nan equals itself instead of
// looking changed in every frame.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameEntry(const Prefs::Entry& a, const Prefs::Entry& b) {
    if (a.key != b.key || a.kind != b.kind) return false;
    switch (a.kind) {
        case Prefs::Kind::Int:
            return a.intValue == b.intValue;
        case Prefs::Kind::Float:
            return SameBits(a.floatValue, b.floatValue);
        case Prefs::Kind::Text:
            return a.textValue == b.textValue;
    }
    return false;
}

// Key and text are escaped so that each stays one word: the reader splits at blanks and wants
// exactly four arguments.
std::string PrefLine(long long frame, const Prefs::Entry& e) {
    std::string value;
    switch (e.kind) {
        case Prefs::Kind::Int:
            value = std::to_string(e.intValue);
            break;
        case Prefs::Kind::Float:
            value = Prefs::FormatFloat(e.floatValue);
            break;
        case Prefs::Kind::Text:
            value = EscapeWord(e.textValue);
            break;
    }
    return "# pref " + std::to_string(frame) + " " + Prefs::KindName(e.kind) + " " + EscapeWord(e.key) + " " +
           value;
}

}  // namespace

// Hashes the first build.json found among the roots, then each listed scene's name and bytes in
// list order, so an edited, renamed or reordered scene changes the input of the hash.
uint64_t BuildListHash() {
    Fnv1a h;
    constexpr std::uintmax_t kLimit = std::uintmax_t{256} << 20;
    for (const fs::path& root : Resources::Roots()) {
        std::error_code ec;
        if (!fs::is_regular_file(root / "build.json", ec)) continue;
        h.Text(ReadWholeFile(root / "build.json", kLimit, "the build list"));
        break;
    }
    for (const std::string& scene : ReadBuildList()) {
        h.Text(scene);
        h.Text(ReadWholeFile(LocateScene(scene), kLimit, "a scene"));
    }
    return h.Value();
}

// Writes to a part file beside the target, so an earlier recording stays until Finish renames over
// it. Throws before the first frame if either path may not be replaced or the part file cannot be
// opened.
Recorder::Recorder(const Options& options) : options_(options) {
    std::error_code ec;
    if (options_.file.has_parent_path()) fs::create_directories(options_.file.parent_path(), ec);
    const std::string shown = "recording " + options_.file.string();
    std::string why;
    if (!MayReplace(options_.file, why)) throw Error(shown + ": what is there is " + why + ", not replaced");
    if (!MayReplace(PartFile(), why)) throw Error(shown + ": " + PartFile().string() + " is " + why);
    const int fd = OpenRegularFile(PartFile(), O_WRONLY | O_CREAT | O_TRUNC, why);
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // fdopen takes the descriptor over only when it succeeds, so on failure it is still ours to
    // close.
    if (fd >= 0 && !file_) ::close(fd);
    // Unbuffered: each flush of the lines gathered meanwhile is one write, so a crash leaves
    // whole lines behind, never half of one the reader would refuse.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!file_) throw Error(shown + ": cannot write " + PartFile().string() + " (" + why + ")");
    // This has to be the first line: the reader looks for the format there and otherwise takes the
    // text for a plain script.
    Line(std::string(kRecordingFormatLine) + " " + std::to_string(Recording::kFormat));
    Line("# replay: quorvel --headless --input FILE (add --replay-check to compare every frame)");
    Line("# seed " + std::to_string(Random::CurrentSeed()));
    Line("# fps " + Number(options_.fps));
    Line("# build " + DigestText(options_.build));
    Line("# frontend " + options_.frontEnd);
    Line("# language " + EscapeWord(Service<SystemLanguage>::Get().Locale()));
    for (const Prefs::Entry& e : Prefs::Get().All()) Line(PrefLine(0, e));
    Flush();
}

Recorder::~Recorder() {
    Flush();
    if (file_) std::fclose(file_);
}

fs::path Recorder::PartFile() const {
    fs::path part = options_.file;
    part += ".part";
    return part;
}

void Recorder::Check(bool ok) {
    // The first failure is kept and later ones are ignored. EIO fills in when errno is 0, so the
    // message in Finish always has an error to name.
    if (!ok && !failed_) failed_ = true, failure_ = errno ? errno : EIO;
}

void Recorder::Line(const std::string& text) {
    pending_ += text;
    pending_ += '\n';
}

// A failed write does not stop the run: Check remembers it, the text is dropped, and Finish
// throws.
void Recorder::Flush() {
    if (!file_ || pending_.empty()) return;
    Check(std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size());
    pending_.clear();
}

// Takes the starting values that BeforeStep compares with, so it must run once the level is loaded
// and before the first frame.
void Recorder::Begin() {
    Engine& e = Engine::Get();
    const Vec2 screen = e.GetSubsystem<UiEventSystem>().ScreenSize();
    screen_ = screen;
    Line("# scene " + EscapeWord(e.LoadedLevel().name));
    Line("# screen 0 " + std::to_string(std::lround(screen.x)) + " " + std::to_string(std::lround(screen.y)));
    timeScale_ = e.Time().timeScale;
    prefs_ = Prefs::Get().All();
}

void Recorder::BeforeStep(long long frame) {
    // What changed since the previous frame ended was done by the front end (a resized window,
    // the pause on focus loss, the mute key): the replay redoes it before the same frame.
    Engine& e = Engine::Get();
    const std::string f = std::to_string(frame);
    const Vec2 screen = e.GetSubsystem<UiEventSystem>().ScreenSize();
    if (!SameBits(screen.x, screen_.x) || !SameBits(screen.y, screen_.y)) {
        screen_ = screen;
        Line("# screen " + f + " " + std::to_string(std::lround(screen.x)) + " " +
             std::to_string(std::lround(screen.y)));
    }
    if (e.Time().timeScale != timeScale_) {
        timeScale_ = e.Time().timeScale;
        Line("# timescale " + f + " " + Number(timeScale_));
    }
    std::vector<Prefs::Entry> now = Prefs::Get().All();
    size_t i = 0, j = 0;  // both sorted by key
    // Walks both lists as a merge. With keys a, c before and b, c now, a is only in the old list
    // and becomes an unpref, b is only in the new one and becomes a pref, and c is written only if
    // its entry changed.
    while (i < prefs_.size() || j < now.size()) {
        if (j == now.size() || (i < prefs_.size() && prefs_[i].key < now[j].key)) {
            Line("# unpref " + f + " " + EscapeWord(prefs_[i++].key));
        } else if (i == prefs_.size() || now[j].key < prefs_[i].key) {
            Line(PrefLine(frame, now[j++]));
        } else {
            if (!SameEntry(prefs_[i], now[j])) Line(PrefLine(frame, now[j]));
            ++i, ++j;
        }
    }
}

bool Recorder::AfterStep(long long frame) {
    Engine& e = Engine::Get();
    const InputState& s = e.Input();
    const std::string at = "frame " + std::to_string(frame) + " ";
    const std::string position = " " + Number(s.pointerPosition.x) + " " + Number(s.pointerPosition.y);
    // The events that make the queue latch this very state after the previous one: the pointer's
    // transitions (a tap within one frame is a down and an up) at its final position.
    bool held = last_.pointerHeld, upDone = false, pointerEvent = false;
    auto event = [&](const char* what) {
        Line(at + what + position);
        pointerEvent = true;
    };
    if (held && s.pointerReleased) event("up"), held = false, upDone = true;
    if (!held && s.pointerPressed) event("down"), held = true;
    if (held && s.pointerReleased && !upDone) event("up"), held = false;
    if (!held && s.pointerHeld) event("down"), held = true;
    if (held && !s.pointerHeld) event("up"), held = false;
    // An up or down already carries the position, so a move is needed only when neither was
    // written.
    if (!pointerEvent && (!SameBits(s.pointerPosition.x, last_.pointerPosition.x) ||
                          !SameBits(s.pointerPosition.y, last_.pointerPosition.y)))
        Line(at + "move" + position);
    if (!SameBits(s.horizontal, last_.horizontal)) Line(at + "axis " + Number(s.horizontal));
    for (const std::string& key : s.keysPressed) {
        // A name the script cannot write as one word ("left shift") is one the game never reads.
        if (!key.empty() && key.find_first_of(" \t\r\n#") == std::string::npos) Line(at + "key " + key);
    }
    last_ = s;
    last_.keysPressed.clear();
    // A state line names only its first frame and the reader counts on from there, so this method
    // must be called for each frame without a gap.
    if (states_.empty()) statesFrom_ = frame;
    states_.push_back(StateDigest());
    if (states_.size() >= static_cast<size_t>(Recording::kStatesPerLine)) WriteStates();
    // Taken after the step, so what changed during it is not written as the front end's doing in
    // the next BeforeStep.
    timeScale_ = e.Time().timeScale;
    prefs_ = Prefs::Get().All();
    if (frame % Recording::kFlushFrames == 0) {
        // Gathered digests become a line first, so the flushed text holds events and digests up to
        // the same frame.
        WriteStates();
        Flush();
    }
    return true;
}

void Recorder::WriteStates() {
    if (states_.empty()) return;
    std::string line = "# state " + std::to_string(statesFrom_);
    for (uint64_t d : states_) line += " " + DigestText(d);
    Line(line);
    states_.clear();
}

void Recorder::Finish(long long frames) {
    // The digests go before the end line: the reader refuses an end past the last state it has
    // read.
    WriteStates();
    Line("# end " + std::to_string(frames));
    Flush();
    // On the disk before it is moved into place: a full disk may say so only now.
    Check(::fsync(::fileno(file_)) == 0);
    const bool closed = std::fclose(file_) == 0;
    // Cleared before anything below can throw, so the destructor does not close the file twice.
    file_ = nullptr;
    Check(closed);
    const std::string shown = "recording " + options_.file.string();
    if (failed_)
        throw Error(shown + ": not written whole (" + std::strerror(failure_) + "); what was written is in " +
                    PartFile().string());
    std::string why;
    // Asked again, since the target may have changed while the run went on.
    if (!MayReplace(options_.file, why))
        throw Error(shown + ": what is there is " + why + ", not replaced; the recording is in " +
                    PartFile().string());
    std::error_code ec;
    // The part file lies in the target's own directory, so the rename swaps in the whole recording
    // at once instead of copying it.
    fs::rename(PartFile(), options_.file, ec);
    if (ec)
        throw Error(shown + ": not moved into place (" + ec.message() + "); it is in " + PartFile().string());
}

void Recorder::Discard() {
    // Emptied along with the file pointer below, so the destructor finds nothing to write or
    // close.
    pending_.clear();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(PartFile(), ec);
}

}  // namespace qv
