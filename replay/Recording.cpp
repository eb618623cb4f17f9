#include "replay/Recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/OutsideText.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "engine/ui/UiEventSystem.h"
#include "sdk/Random.h"
#include "replay/StateDigest.h"
#include "platform/SystemLanguage.h"

namespace qv {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFormatLine = "# quorvel recording";

std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> words;
    std::string current;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// A preference key or text as one word: backslash, space, tab, newline and carriage return are
// escaped, and the empty text is "\0".
std::string Escape(const std::string& s) {
    if (s.empty()) return "\\0";
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ' ':
                out += "\\s";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool Unescape(const std::string& word, std::string& out) {
    out.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            out += word[i];
            continue;
        }
        if (++i == word.size()) return false;
        switch (word[i]) {
            case '\\':
                out += '\\';
                break;
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                break;
            default:
                return false;
        }
    }
    return true;
}

bool ToU64(const std::string& s, int base, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s.c_str(), &end, base);
    return *end == '\0' && errno == 0;
}

bool ToFrameOrZero(const std::string& s, long long& out) {
    uint64_t v = 0;
    if (!ToU64(s, 10, v) || v > static_cast<uint64_t>(InputScript::kMaxFrame)) return false;
    out = static_cast<long long>(v);
    return true;
}

bool ToFinite(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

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
            value = Escape(e.textValue);
            break;
    }
    return "# pref " + std::to_string(frame) + " " + Prefs::KindName(e.kind) + " " + Escape(e.key) + " " +
           value;
}

void ApplyPref(const Recording::PrefChange& c) {
    Prefs& prefs = Prefs::Get();
    if (c.removed) {
        prefs.DeleteKey(c.entry.key);
        return;
    }
    switch (c.entry.kind) {
        case Prefs::Kind::Int:
            prefs.SetInt(c.entry.key, c.entry.intValue);
            break;
        case Prefs::Kind::Float:
            prefs.SetFloat(c.entry.key, c.entry.floatValue);
            break;
        case Prefs::Kind::Text:
            prefs.SetString(c.entry.key, c.entry.textValue);
            break;
    }
}

}  // namespace

// ---- Reading

Recording Recording::Parse(std::string_view text, const std::string& name) {
    Recording r;
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        auto fail = [&](const std::string& cause) {
            throw Error(name + ":" + std::to_string(lineNo) + ": " + cause);
        };
        if (lineNo == 1) {
            if (line.rfind(kFormatLine, 0) != 0) return r;  // a plain input script
            const std::vector<std::string> w = Split(line.substr(std::strlen(kFormatLine)));
            uint64_t format = 0;
            if (w.size() != 1 || !ToU64(w[0], 10, format) || format == 0)
                fail("expected \"# quorvel recording 1\"");
            if (format > static_cast<uint64_t>(kFormat))
                fail("a recording of format " + w[0] + ", newer than this quorvel reads (" +
                     std::to_string(kFormat) + ")");
            r.format = static_cast<int>(format);
            continue;
        }
        if (line.rfind("# ", 0) != 0) continue;
        const std::vector<std::string> w = Split(line.substr(2));
        if (w.empty()) continue;
        const std::string& word = w[0];
        const size_t n = w.size() - 1;
        long long frame = 0;
        auto frameArg = [&] {
            if (!ToFrameOrZero(w[1], frame))
                fail("expected a frame number, got \"" + PrintableExcerpt(w[1]) + "\"");
        };
        if (word == "seed") {
            uint64_t seed = 0;
            if (n != 1 || !ToU64(w[1], 10, seed)) fail("seed takes one whole number from 0");
            r.seed = seed;
        } else if (word == "fps") {
            double fps = 0;
            if (n != 1 || !ToFinite(w[1], fps) || fps < 1 || fps > 10000)
                fail("fps takes one number from 1 to 10000");
            r.fps = fps;
        } else if (word == "build") {
            uint64_t build = 0;
            if (n != 1 || w[1].size() != 16 || !ToU64(w[1], 16, build)) fail("build takes 16 hex digits");
            r.build = build;
        } else if (word == "frontend") {
            if (n != 1) fail("frontend takes one name");
            r.frontEnd = w[1];
        } else if (word == "scene" || word == "language") {
            if (n != 1 || !Unescape(w[1], word == "scene" ? r.scene : r.language))
                fail(word + " takes one name");
        } else if (word == "screen") {
            if (n != 3) fail("screen takes a frame, a width and a height");
            frameArg();
            uint64_t width = 0, height = 0;
            if (!ToU64(w[2], 10, width) || !ToU64(w[3], 10, height) || width < 1 || height < 1 ||
                width > 65536 || height > 65536)
                fail("screen takes a width and a height in pixels, 1 to 65536");
            r.screens.push_back({frame, static_cast<int>(width), static_cast<int>(height)});
        } else if (word == "timescale") {
            double scale = 0;
            if (n != 2) fail("timescale takes a frame and a scale");
            frameArg();
            if (!ToFinite(w[2], scale) || scale < 0) fail("timescale takes a scale from 0");
            r.timeScales.push_back({frame, scale});
        } else if (word == "pref" || word == "unpref") {
            PrefChange c;
            if (word == "unpref") {
                if (n != 2) fail("unpref takes a frame and a key");
                c.removed = true;
            } else if (n != 4) {
                fail("pref takes a frame, a kind (int, float, text), a key and a value");
            }
            frameArg();
            c.frame = frame;
            if (!Unescape(w[word == "pref" ? 3 : 2], c.entry.key)) fail("a key with a bad escape");
            if (!c.removed) {
                const std::string& kind = w[2];
                const std::string& value = w[4];
                if (kind == "int") {
                    char* endp = nullptr;
                    errno = 0;
                    const long v = std::strtol(value.c_str(), &endp, 10);
                    if (*endp != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
                        fail("int takes a whole number");
                    c.entry.kind = Prefs::Kind::Int;
                    c.entry.intValue = static_cast<int>(v);
                } else if (kind == "float") {
                    char* endp = nullptr;
                    c.entry.kind = Prefs::Kind::Float;
                    c.entry.floatValue = std::strtof(value.c_str(), &endp);
                    if (value.empty() || *endp != '\0') fail("float takes a number");
                } else if (kind == "text") {
                    c.entry.kind = Prefs::Kind::Text;
                    if (!Unescape(value, c.entry.textValue)) fail("a text with a bad escape");
                } else {
                    fail("unknown kind \"" + PrintableExcerpt(kind) + "\" (int, float, text)");
                }
            }
            r.prefs.push_back(std::move(c));
        } else if (word == "state") {
            if (n < 2) fail("state takes a frame and its digest (16 hex digits), maybe more");
            frameArg();
            if (frame < 1) fail("state frames start at 1");
            for (size_t i = 2; i < w.size(); ++i) {
                uint64_t digest = 0;
                if (w[i].size() != 16 || !ToU64(w[i], 16, digest))
                    fail("expected a digest of 16 hex digits, got \"" + PrintableExcerpt(w[i]) + "\"");
                r.states.push_back({frame + static_cast<long long>(i) - 2, digest});
            }
        } else if (word == "end") {
            if (n != 1) fail("end takes the number of frames");
            frameArg();
            r.frames = frame;
        }
        // Any other comment is the reader's own.
    }
    auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
    std::stable_sort(r.screens.begin(), r.screens.end(), byFrame);
    std::stable_sort(r.timeScales.begin(), r.timeScales.end(), byFrame);
    std::stable_sort(r.prefs.begin(), r.prefs.end(), byFrame);
    std::stable_sort(r.states.begin(), r.states.end(), byFrame);
    return r;
}

long long Recording::LastFrame() const {
    if (frames) return *frames;
    return states.empty() ? 0 : states.back().frame;
}

InputFile LoadInputFile(const fs::path& file) {
    const std::string text = ReadWholeFile(file, InputScript::kMaxFileBytes, "an input script");
    InputFile in{InputScript::Parse(text, file.string()), Recording::Parse(text, file.string())};
    return in;
}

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

// ---- Writing

Recorder::Recorder(const Options& options) : options_(options) {
    std::error_code ec;
    if (options_.file.has_parent_path()) fs::create_directories(options_.file.parent_path(), ec);
    file_ = std::fopen(PartFile().c_str(), "wb");
    // Unbuffered: each flush of the lines gathered meanwhile is one write, so a crash leaves
    // whole lines behind, never half of one the reader would refuse.
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    if (!file_)
        throw Error("recording " + options_.file.string() + ": cannot write " + PartFile().string() + " (" +
                    std::strerror(errno) + ")");
    Line(std::string(kFormatLine) + " " + std::to_string(Recording::kFormat));
    Line("# replay: quorvel --headless --input FILE (add --replay-check to compare every frame)");
    Line("# seed " + std::to_string(Random::CurrentSeed()));
    Line("# fps " + Number(options_.fps));
    Line("# build " + DigestText(options_.build));
    Line("# frontend " + options_.frontEnd);
    Line("# language " + Escape(Service<SystemLanguage>::Get().Locale()));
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
    if (!ok) failed_ = true;
}

void Recorder::Line(const std::string& text) {
    pending_ += text;
    pending_ += '\n';
}

void Recorder::Flush() {
    if (!file_ || pending_.empty()) return;
    Check(std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size());
    pending_.clear();
}

void Recorder::Begin() {
    Engine& e = Engine::Get();
    const Vec2 screen = e.GetSubsystem<UiEventSystem>().ScreenSize();
    screen_ = screen;
    Line("# scene " + Escape(e.LoadedLevel().name));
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
    while (i < prefs_.size() || j < now.size()) {
        if (j == now.size() || (i < prefs_.size() && prefs_[i].key < now[j].key)) {
            Line("# unpref " + f + " " + Escape(prefs_[i++].key));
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
    if (states_.empty()) statesFrom_ = frame;
    states_.push_back(StateDigest());
    if (states_.size() >= static_cast<size_t>(Recording::kStatesPerLine)) WriteStates();
    timeScale_ = e.Time().timeScale;
    prefs_ = Prefs::Get().All();
    if (frame % Recording::kFlushFrames == 0) {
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
    WriteStates();
    Line("# end " + std::to_string(frames));
    Flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    Check(closed);
    const std::string shown = "recording " + options_.file.string();
    if (failed_)
        throw Error(shown + ": not written whole (" + std::strerror(errno) + "); what was written is in " +
                    PartFile().string());
    std::error_code ec;
    fs::rename(PartFile(), options_.file, ec);
    if (ec)
        throw Error(shown + ": not moved into place (" + ec.message() + "); it is in " + PartFile().string());
}

void Recorder::Discard() {
    pending_.clear();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(PartFile(), ec);
}

// ---- Playing back

void Replayer::Start() {
    std::vector<Prefs::Entry> start;
    for (; nextPref_ < recording_.prefs.size() && recording_.prefs[nextPref_].frame == 0; ++nextPref_)
        if (!recording_.prefs[nextPref_].removed) start.push_back(recording_.prefs[nextPref_].entry);
    if (!start.empty()) Prefs::Get().SetAll(start);
    for (; nextScreen_ < recording_.screens.size() && recording_.screens[nextScreen_].frame == 0;
         ++nextScreen_) {
        const Recording::Screen& s = recording_.screens[nextScreen_];
        Engine::Get().GetSubsystem<UiEventSystem>().SetScreenSize(
            {static_cast<float>(s.width), static_cast<float>(s.height)});
    }
}

void Replayer::BeforeStep(long long frame) {
    Engine& e = Engine::Get();
    for (; nextScreen_ < recording_.screens.size() && recording_.screens[nextScreen_].frame <= frame;
         ++nextScreen_) {
        const Recording::Screen& s = recording_.screens[nextScreen_];
        e.GetSubsystem<UiEventSystem>().SetScreenSize(
            {static_cast<float>(s.width), static_cast<float>(s.height)});
    }
    for (; nextScale_ < recording_.timeScales.size() && recording_.timeScales[nextScale_].frame <= frame;
         ++nextScale_)
        e.SetTimeScale(recording_.timeScales[nextScale_].scale);
    for (; nextPref_ < recording_.prefs.size() && recording_.prefs[nextPref_].frame <= frame; ++nextPref_)
        ApplyPref(recording_.prefs[nextPref_]);
}

bool Replayer::AfterStep(long long frame) {
    if (!check_) return true;
    const auto& states = recording_.states;
    while (nextState_ < states.size() && states[nextState_].frame < frame) ++nextState_;
    if (nextState_ == states.size() || states[nextState_].frame != frame) return true;
    lastDigest_ = StateDigest();
    ++checked_;
    if (lastDigest_ == states[nextState_].digest) return true;
    mismatch_ = Mismatch{frame, states[nextState_].digest, lastDigest_};
    return false;
}

}  // namespace qv
