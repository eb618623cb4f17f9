#include "replay/Recording.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "replay/LineReader.h"
#include "replay/RecordingText.h"

namespace qv {
namespace {

// One `# KEYWORD ARGS...` line, for the keyword's reader.
struct CommentLine {
    const std::vector<std::string>& w;  // the keyword first
    const LineReader& in;

    size_t Args() const { return w.size() - 1; }
    [[noreturn]] void Fail(const std::string& cause) const { in.Fail(cause); }
    // w[1] as a frame number; 0 is the run's start.
    long long Frame() const {
        uint64_t v = 0;
        if (!ParseNumber(w[1], v) || v > static_cast<uint64_t>(InputScript::kMaxFrame))
            Fail("expected a frame number, got " + QuotedExcerpt(w[1]));
        return static_cast<long long>(v);
    }
};

void ReadSeed(const CommentLine& l, Recording& r) {
    uint64_t seed = 0;
    if (l.Args() != 1 || !ParseNumber(l.w[1], seed)) l.Fail("seed takes one whole number from 0");
    r.seed = seed;
}

void ReadFps(const CommentLine& l, Recording& r) {
    double fps = 0;
    if (l.Args() != 1 || !ParseNumber(l.w[1], fps) || fps < 1 || fps > 10000)
        l.Fail("fps takes one number from 1 to 10000");
    r.fps = fps;
}

void ReadBuild(const CommentLine& l, Recording& r) {
    uint64_t build = 0;
    if (l.Args() != 1 || l.w[1].size() != 16 || !ParseNumber(l.w[1], build, 16))
        l.Fail("build takes 16 hex digits");
    r.build = build;
}

void ReadFrontEnd(const CommentLine& l, Recording& r) {
    if (l.Args() != 1) l.Fail("frontend takes one name");
    r.frontEnd = l.w[1];
}

void ReadName(const CommentLine& l, std::string& name) {
    if (l.Args() != 1 || !UnescapeWord(l.w[1], name)) l.Fail(l.w[0] + " takes one name");
}
void ReadScene(const CommentLine& l, Recording& r) {
    ReadName(l, r.scene);
}
void ReadLanguage(const CommentLine& l, Recording& r) {
    ReadName(l, r.language);
}

void ReadScreen(const CommentLine& l, Recording& r) {
    if (l.Args() != 3) l.Fail("screen takes a frame, a width and a height");
    const long long frame = l.Frame();
    uint64_t width = 0, height = 0;
    if (!ParseNumber(l.w[2], width) || !ParseNumber(l.w[3], height) || width < 1 || height < 1 ||
        width > 65536 || height > 65536)
        l.Fail("screen takes a width and a height in pixels, 1 to 65536");
    r.screens.push_back({frame, static_cast<int>(width), static_cast<int>(height)});
}

void ReadTimeScale(const CommentLine& l, Recording& r) {
    if (l.Args() != 2) l.Fail("timescale takes a frame and a scale");
    const long long frame = l.Frame();
    double scale = 0;
    if (!ParseNumber(l.w[2], scale) || scale < 0 || scale > Engine::kMaxTimeScale)
        l.Fail("timescale takes a scale from 0 to " + std::to_string(static_cast<int>(Engine::kMaxTimeScale)));
    r.timeScales.push_back({frame, scale});
}

// A preference value of kind `kind` written as `value`.
void ReadPrefValue(const CommentLine& l, const std::string& kind, const std::string& value, Prefs::Entry& e) {
    if (kind == "int") {
        long long v = 0;
        if (!ParseNumber(value, v) || v < INT32_MIN || v > INT32_MAX) l.Fail("int takes a whole number");
        e.kind = Prefs::Kind::Int;
        e.intValue = static_cast<int>(v);
    } else if (kind == "float") {
        e.kind = Prefs::Kind::Float;
        if (!ParseNumber(value, e.floatValue)) l.Fail("float takes a number");
    } else if (kind == "text") {
        e.kind = Prefs::Kind::Text;
        if (!UnescapeWord(value, e.textValue)) l.Fail("a text with a bad escape");
    } else {
        l.Fail("unknown kind " + QuotedExcerpt(kind) + " (int, float, text)");
    }
}

void ReadPref(const CommentLine& l, Recording& r) {
    if (l.Args() != 4) l.Fail("pref takes a frame, a kind (int, float, text), a key and a value");
    Recording::PrefChange c;
    c.frame = l.Frame();
    if (!UnescapeWord(l.w[3], c.entry.key)) l.Fail("a key with a bad escape");
    ReadPrefValue(l, l.w[2], l.w[4], c.entry);
    r.prefs.push_back(std::move(c));
}

void ReadUnpref(const CommentLine& l, Recording& r) {
    if (l.Args() != 2) l.Fail("unpref takes a frame and a key");
    Recording::PrefChange c;
    c.removed = true;
    c.frame = l.Frame();
    if (!UnescapeWord(l.w[2], c.entry.key)) l.Fail("a key with a bad escape");
    r.prefs.push_back(std::move(c));
}

// The digests of a frame and the ones after it.
void ReadStates(const CommentLine& l, Recording& r) {
    if (l.Args() < 2) l.Fail("state takes a frame and its digest (16 hex digits), maybe more");
    const long long frame = l.Frame();
    // A recorded run has a digest for every frame from the first, in order: a line that skips
    // ahead would claim frames the file does not hold.
    const long long next = r.states.empty() ? 1 : r.states.back().frame + 1;
    if (frame != next)
        l.Fail("state frames follow on from the previous line's: expected frame " + std::to_string(next) +
               ", got " + std::to_string(frame));
    for (size_t i = 2; i < l.w.size(); ++i) {
        uint64_t digest = 0;
        if (l.w[i].size() != 16 || !ParseNumber(l.w[i], digest, 16))
            l.Fail("expected a digest of 16 hex digits, got " + QuotedExcerpt(l.w[i]));
        r.states.push_back({frame + static_cast<long long>(i) - 2, digest});
    }
}

void ReadEnd(const CommentLine& l, Recording& r) {
    if (l.Args() != 1) l.Fail("end takes the number of frames");
    r.frames = l.Frame();
    // Every frame of a recorded run has its digest, written before the end: an end past the last
    // one claims frames the file does not hold (and would have a replay run for them).
    const long long last = r.states.empty() ? 0 : r.states.back().frame;
    if (*r.frames > last)
        l.Fail("end " + std::to_string(*r.frames) + " lies past the last recorded state (frame " +
               std::to_string(last) + ")");
}

using KeywordReader = void (*)(const CommentLine&, Recording&);
// What a recording says in its comment lines; any other comment is the reader's own.
constexpr std::pair<std::string_view, KeywordReader> kKeywords[] = {
    {"seed", ReadSeed},            // # seed N
    {"fps", ReadFps},              // # fps 60
    {"build", ReadBuild},          // # build HASH
    {"frontend", ReadFrontEnd},    // # frontend headless
    {"scene", ReadScene},          // # scene NAME
    {"language", ReadLanguage},    // # language NAME
    {"screen", ReadScreen},        // # screen FRAME WIDTH HEIGHT
    {"timescale", ReadTimeScale},  // # timescale FRAME SCALE
    {"pref", ReadPref},            // # pref FRAME KIND KEY VALUE
    {"unpref", ReadUnpref},        // # unpref FRAME KEY
    {"state", ReadStates},         // # state FRAME DIGEST...
    {"end", ReadEnd},              // # end FRAMES
};

// The first line: the format line with its number, or not a recording at all (0).
int ReadFormat(const LineReader& in) {
    const std::string_view line = in.Line();
    if (line.rfind(kRecordingFormatLine, 0) != 0) return 0;  // a plain input script
    const std::vector<std::string> w = Words(line.substr(std::strlen(kRecordingFormatLine)));
    uint64_t format = 0;
    if (w.size() != 1 || !ParseNumber(w[0], format) || format == 0) in.Fail("expected \"# quorvel recording 1\"");
    if (format > static_cast<uint64_t>(Recording::kFormat))
        in.Fail("a recording of format " + w[0] + ", newer than this quorvel reads (" +
                std::to_string(Recording::kFormat) + ")");
    return static_cast<int>(format);
}

}  // namespace

Recording Recording::Parse(std::string_view text, const std::string& name) {
    Recording r;
    LineReader in(text, name);
    if (!in.Next() || (r.format = ReadFormat(in)) == 0) return r;
    while (in.Next()) {
        const std::string_view line = in.Line();
        if (line.rfind("# ", 0) != 0) continue;
        const std::vector<std::string> w = Words(line.substr(2));
        if (w.empty()) continue;
        for (const auto& [keyword, read] : kKeywords) {
            if (w[0] == keyword) {
                read(CommentLine{w, in}, r);
                break;
            }
        }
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

InputFile LoadInputFile(const std::filesystem::path& file) {
    std::string text = ReadWholeFile(file, InputScript::kMaxFileBytes, "an input script");
    // A recording is written in whole lines; one that ends inside a line was cut (a full disk, a
    // killed run) and replays up to its last whole line, so up to its last whole digest.
    if (text.rfind(kRecordingFormatLine, 0) == 0 && !text.empty() && text.back() != '\n') {
        Log(Printable(file.string()) + " ends inside a line (a cut recording): replaying up to its last whole line");
        text.erase(text.rfind('\n') + 1);
    }
    InputFile in{InputScript::Parse(text, file.string()), Recording::Parse(text, file.string())};
    return in;
}

}  // namespace qv
