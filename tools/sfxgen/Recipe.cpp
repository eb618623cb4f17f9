/*
 * Turns the JSON text of a sound recipe into a checked Recipe, or throws a RecipeError that says
 * where the fault is. ParseRecipe parses the text, then hands each part to a reader that first
 * rejects unknown fields and then takes values within fixed bounds. The readers share one Place,
 * whose path grows and shrinks with the part being read, and its Fail turns that path back into a
 * line of the text. The amount of sound asked for is checked last, once lengths, repeats and notes
 * are known.
 */
#include "tools/sfxgen/Recipe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "tools/sfxgen/Synth.h"
#include "tools/sfxgen/Wav.h"

namespace sfx {

namespace {

using nlohmann::json;

/// Where the reader is: the file and the JSON path, for messages.
class Place {
  public:
    // Keeps a reference to the text, which must outlive the Place; the file name is its own copy.
    Place(std::string file, const std::string& text) : file_(std::move(file)), text_(text) {}
    // Does not return, so callers go on after a failed check as if it had passed.
    [[noreturn]] void Fail(const std::string& message) const;
    /// Enters a field or an element for the lifetime of the returned guard.
    struct Guard {
        // Cuts the path back to its length before Enter, so nested guards must end in reverse
        // order, as local variables do. A guard has to be held in a named variable; an unnamed one
        // would end with its statement.
        Place& place;
        size_t keep;
        ~Guard() { place.path_.resize(keep); }
    };
    Guard Enter(const std::string& key) {
        // With the path at "/layers", Enter(1) keeps 7 and makes it "/layers/1"; the guard's end
        // trims it to 7 characters again.
        const size_t keep = path_.size();
        path_ += "/" + key;
        return Guard{*this, keep};
    }
    Guard Enter(size_t index) { return Enter(std::to_string(index)); }

  private:
    std::string file_;
    const std::string& text_;
    std::string path_;
};

std::string Kind(const json& v) {
    return v.type_name();
}

// Runs before a reader looks up any field, because it also establishes that the value is an
// object. The first field not listed ends the reading, so a misspelled name cannot silently fall
// back to a default.
void OnlyFields(const json& obj, Place& at, std::initializer_list<const char*> known) {
    if (!obj.is_object()) at.Fail("expected an object, got " + Kind(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::find_if(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }) !=
            known.end())
            continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        auto g = at.Enter(it.key());
        at.Fail("unknown field (known here: " + list + ")");
    }
}

double Number(const json& v, Place& at, double lo, double hi) {
    if (!v.is_number()) at.Fail("expected a number, got " + Kind(v));
    const double d = v.get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // Both bounds are allowed values.
    if (!(d >= lo && d <= hi)) {
        std::ostringstream m;
        m << "expected a number from " << lo << " to " << hi << ", got " << d;
        at.Fail(m.str());
    }
    return d;
}

double NumberField(const json& obj, const char* key, Place& at, double fallback, double lo, double hi) {
    // The fallback is returned without a range check, so the caller answers for it.
    if (!obj.contains(key)) return fallback;
    auto g = at.Enter(key);
    return Number(obj[key], at, lo, hi);
}

/// A number, or [from, to] for a sweep.
void RangeField(const json& obj, const char* key, Place& at, double& from, double& to, double lo, double hi) {
    // An absent field leaves both ends as the caller set them, which is how the defaults survive.
    if (!obj.contains(key)) return;
    auto g = at.Enter(key);
    const json& v = obj[key];
    if (v.is_array()) {
        if (v.size() != 2) at.Fail("expected a number or [from, to]");
        {
            // The inner block ends this guard before element 1 is entered; otherwise the path
            // would read "/freq/0/1".
            auto g0 = at.Enter(0);
            from = Number(v[0], at, lo, hi);
        }
        auto g1 = at.Enter(1);
        to = Number(v[1], at, lo, hi);
    } else {
        from = to = Number(v, at, lo, hi);
    }
}

std::string StringField(const json& obj, const char* key, Place& at, const std::string& fallback) {
    if (!obj.contains(key)) return fallback;
    auto g = at.Enter(key);
    if (!obj[key].is_string()) at.Fail("expected a string, got " + Kind(obj[key]));
    return obj[key].get<std::string>();
}

bool BoolField(const json& obj, const char* key, Place& at, bool fallback) {
    if (!obj.contains(key)) return fallback;
    auto g = at.Enter(key);
    if (!obj[key].is_boolean()) at.Fail("expected true or false, got " + Kind(obj[key]));
    return obj[key].get<bool>();
}

constexpr double kMaxSeconds = 120;
constexpr double kMaxHz = 20000;

Envelope ReadEnvelope(const json& v, Place& at) {
    OnlyFields(v, at, {"attack", "decay", "sustain", "release"});
    // Starts from the defaults of Envelope, and each field left out keeps its value from there.
    Envelope e;
    e.attack = NumberField(v, "attack", at, e.attack, 0, kMaxSeconds);
    e.decay = NumberField(v, "decay", at, e.decay, 0, kMaxSeconds);
    e.sustain = NumberField(v, "sustain", at, e.sustain, 0, 1);
    e.release = NumberField(v, "release", at, e.release, 0, kMaxSeconds);
    return e;
}

Filter ReadFilter(const json& v, Place& at) {
    OnlyFields(v, at, {"type", "cutoff", "q"});
    Filter f;
    const std::string type = StringField(v, "type", at, "lowpass");
    if (type == "lowpass") {
        f.kind = FilterKind::LowPass;
    } else if (type == "highpass") {
        f.kind = FilterKind::HighPass;
    } else if (type == "bandpass") {
        f.kind = FilterKind::BandPass;
    } else {
        auto g = at.Enter("type");
        at.Fail("unknown filter \"" + type + "\" (lowpass, highpass, bandpass)");
    }
    // Reported at the filter itself, since there is no "cutoff" in the text to point to. The type
    // has a default but the cutoff has none.
    if (!v.contains("cutoff")) at.Fail("a filter needs a \"cutoff\" in Hz");
    RangeField(v, "cutoff", at, f.from, f.to, 10, kMaxHz);
    f.q = NumberField(v, "q", at, f.q, 0.1, 30);
    return f;
}

// The voice fields, shared by effect layers and instruments.
#define SFX_VOICE_FIELDS "wave", "duty", "freq", "sweep", "vibrato", "env", "filter", "gain", "drive"

Voice ReadVoice(const json& v, Place& at) {
    Voice voice;
    const std::string wave = StringField(v, "wave", at, "sine");
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"saw", Wave::Saw},
                                                          {"triangle", Wave::Triangle},
                                                          {"noise", Wave::Noise}};
    auto w =
        std::find_if(std::begin(kWaves), std::end(kWaves), [&](const auto& p) { return wave == p.first; });
    // Fail throws, so the iterator is valid when it is dereferenced below.
    if (w == std::end(kWaves)) {
        auto g = at.Enter("wave");
        at.Fail("unknown wave \"" + wave + "\" (sine, square, saw, triangle, noise)");
    }
    voice.wave = w->second;
    voice.duty = NumberField(v, "duty", at, voice.duty, 0.01, 0.99);
    // Noise defaults to white (no hold rate); a tone to A4.
    if (voice.wave == Wave::Noise) voice.freqFrom = voice.freqTo = 0;
    // A tone must be at least 1 Hz, while noise may use 0. The wave therefore has to be known
    // before this field is read.
    RangeField(v, "freq", at, voice.freqFrom, voice.freqTo, voice.wave == Wave::Noise ? 0 : 1, kMaxHz);
    const std::string sweep = StringField(v, "sweep", at, "exp");
    if (sweep != "exp" && sweep != "linear") {
        auto g = at.Enter("sweep");
        at.Fail("unknown sweep \"" + sweep + "\" (exp, linear)");
    }
    voice.linearSweep = sweep == "linear";
    // True when exactly one end is 0: an exponential sweep moves by a ratio, and none leads from
    // or to 0. [0, 0] passes as plain white noise and [200, 800] as a normal sweep, while [0, 400]
    // is refused.
    if (voice.wave == Wave::Noise && !voice.linearSweep && (voice.freqFrom == 0) != (voice.freqTo == 0)) {
        auto g = at.Enter("freq");
        at.Fail("an exp sweep cannot start or end at 0 Hz (use \"sweep\": \"linear\")");
    }
    if (v.contains("vibrato")) {
        // Borrows the sweep reader for a pair that is not a sweep: the first number is the rate,
        // the second the depth. The shared limit of 100 suits the rate, so the depth gets its own
        // check afterwards.
        RangeField(v, "vibrato", at, voice.vibratoHz, voice.vibratoDepth, 0, 100);
        if (voice.vibratoDepth > 0.5) {
            auto g = at.Enter("vibrato");
            at.Fail("a vibrato is [rate Hz, depth 0..0.5]");
        }
    }
    if (v.contains("env")) {
        auto g = at.Enter("env");
        voice.env = ReadEnvelope(v["env"], at);
    }
    if (v.contains("filter")) {
        auto g = at.Enter("filter");
        voice.filter = ReadFilter(v["filter"], at);
    }
    voice.gain = NumberField(v, "gain", at, voice.gain, 0, 10);
    voice.drive = NumberField(v, "drive", at, voice.drive, 0, 50);
    return voice;
}

Layer ReadLayer(const json& v, Place& at, double recipeLength) {
    OnlyFields(v, at, {SFX_VOICE_FIELDS, "at", "length", "repeat", "every", "pitchStep", "gainStep"});
    Layer layer;
    layer.voice = ReadVoice(v, at);
    layer.at = NumberField(v, "at", at, 0, 0, kMaxSeconds);
    // Without a length the layer lasts to the recipe's end: at 0.3 in a 0.5 s recipe it gets 0.2
    // s. A given length may run past the end. The fallback is zero or negative when the layer
    // starts too late, and the check on "at" below refuses that.
    layer.length = NumberField(v, "length", at, recipeLength - layer.at, 0.0005, kMaxSeconds);
    // The range is checked before the cast, which drops any fraction: 2.9 becomes 2.
    layer.repeat = static_cast<int>(NumberField(v, "repeat", at, 1, 1, 1000));
    layer.every = NumberField(v, "every", at, 0, 0, kMaxSeconds);
    layer.pitchStep = NumberField(v, "pitchStep", at, 1, 0.01, 100);
    layer.gainStep = NumberField(v, "gainStep", at, 1, 0, 10);
    if (layer.repeat > 1 && !v.contains("every")) at.Fail("a repeated layer needs \"every\" (seconds apart)");
    if (layer.at >= recipeLength) {
        auto g = at.Enter("at");
        at.Fail("starts at or after the recipe's end");
    }
    return layer;
}

/// A note name: C4 is middle C, A4 440 Hz; sharps '#', flats 'b'. -1 when not a note.
int Midi(const std::string& name) {
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // The length test comes first, so the two characters read next exist.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int semi = kSemis[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    // After the letter and an accidental exactly one octave digit may remain. For "C#" the size
    // test already fails, so the character past the end is not examined.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
    // A4 gives 12 * 5 + 9 = 69 and C4 gives 60. The lowest name, Cb0, gives 11, so no valid note
    // collides with the -1 for failure.
    return 12 * (name[i] - '0' + 1) + semi;
}

/// "C4 . E4*2 | x . x ." : one token per step, "." a rest, "x" a hit at the instrument's pitch,
/// "*N" holds for N steps, "|" marks bars for the reader only. The pattern repeats to fill.
std::vector<Note> ReadNotes(const std::string& text, Place& at, int steps, double hitFreq) {
    std::istringstream in(text);
    std::string token;
    std::vector<Note> pattern;
    int step = 0;
    int index = 0;
    while (in >> token) {
        // Bars are skipped before counting, so the token number in a message ignores them. A bar
        // needs spaces around it to be seen as one.
        if (token == "|") continue;
        ++index;
        int hold = 1;
        std::string name = token;
        if (const size_t star = token.find('*'); star != std::string::npos) {
            name = token.substr(0, star);
            const std::string count = token.substr(star + 1);
            // The order matters: stoi runs only on one to three digits, so it can neither throw
            // nor overflow.
            if (count.empty() || count.size() > 3 || !std::all_of(count.begin(), count.end(), ::isdigit) ||
                std::stoi(count) < 1)
                at.Fail("token " + std::to_string(index) + " \"" + token + "\": *N needs a step count");
            hold = std::stoi(count);
        }
        if (name == ".") {
            // Rests take a hold as well, so ".*3" is three silent steps; they move the position
            // without storing a note.
            step += hold;
            continue;
        }
        Note n;
        n.step = step;
        n.steps = hold;
        if (name == "x") {
            n.hit = true;
            n.freq = hitFreq;
        } else {
            const int midi = Midi(name);
            if (midi < 0)
                at.Fail("token " + std::to_string(index) + " \"" + token +
                        "\" is not a note (C4, F#3, Bb2), a hit (x) or a rest (.)");
            // The constant is ln 2, so this is 440 * 2^((midi - 69) / 12): C4, nine semitones
            // below A4, comes to about 261.63 Hz.
            n.freq = 440 * math::Exp((midi - 69) / 12.0 * 0.69314718055994530942);
        }
        pattern.push_back(n);
        step += hold;
    }
    // Also keeps the remainder below from dividing by zero.
    if (step == 0) at.Fail("no steps");
    if (step > steps || steps % step != 0)
        at.Fail("the pattern has " + std::to_string(step) + " steps, which does not divide the " +
                std::to_string(steps) + " steps of the music");
    std::vector<Note> notes;
    for (int from = 0; from < steps; from += step) {
        // Taken by value so that the shift does not touch the pattern. With 8 steps and a pattern
        // of 4, a note on step 2 lands on 2 and 6.
        for (Note n : pattern) {
            n.step += from;
            notes.push_back(n);
        }
    }
    return notes;
}

Music ReadMusic(const json& v, Place& at) {
    OnlyFields(v, at, {"bpm", "stepsPerBeat", "steps", "tracks"});
    Music m;
    m.bpm = NumberField(v, "bpm", at, m.bpm, 20, 400);
    m.stepsPerBeat = static_cast<int>(NumberField(v, "stepsPerBeat", at, m.stepsPerBeat, 1, 16));
    // Read before the tracks, because each pattern is checked against this count and repeated to
    // fill it.
    m.steps = static_cast<int>(NumberField(v, "steps", at, m.steps, 1, 4096));
    if (!v.contains("tracks")) at.Fail("music needs \"tracks\"");
    // Lives to the end of the function, so errors inside a track read "/music/tracks/0/...".
    auto g = at.Enter("tracks");
    const json& tracks = v["tracks"];
    if (!tracks.is_array() || tracks.empty()) at.Fail("expected a list of tracks");
    for (size_t i = 0; i < tracks.size(); ++i) {
        auto gi = at.Enter(i);
        const json& t = tracks[i];
        OnlyFields(t, at, {SFX_VOICE_FIELDS, "gate", "notes"});
        Track track;
        track.instrument = ReadVoice(t, at);
        track.gate = NumberField(t, "gate", at, 1, 0.05, 8);
        if (!t.contains("notes")) at.Fail("a track needs \"notes\"");
        auto gn = at.Enter("notes");
        if (!t["notes"].is_string()) at.Fail("expected a string of steps, got " + Kind(t["notes"]));
        // A hit plays at the starting frequency of the track's own instrument, so the voice has to
        // be read first.
        track.notes = ReadNotes(t["notes"].get<std::string>(), at, m.steps, track.instrument.freqFrom);
        m.tracks.push_back(std::move(track));
    }
    return m;
}

// The line where the value at JSON path `path` ("/layers/1/wave", "" for the root) starts in
// `text`, an already parsed document; 0 when it is not found. The walk descends only along the
// path, so it goes no deeper than the path does.
class PathLine {
  public:
    // Holds references to both strings, so an instance must not outlive them.
    PathLine(const std::string& text, const std::string& path) : t_(text), target_(path) {}
    size_t Find() {
        Value("");
        return found_;
    }

  private:
    void Skip() {
        // Adds the comparison's 0 or 1 to the line, so newlines are counted as they are passed.
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n'))
            line_ += t_[i_++] == '\n';
    }
    std::string String() {
        std::string out;
        // An escape keeps just the character after its backslash, which is enough to get past an
        // escaped quote. Newlines need no count here, since a parsed JSON string cannot contain a
        // raw one.
        for (++i_; i_ < t_.size() && t_[i_] != '"'; ++i_) {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) ++i_;
            out += t_[i_];
        }
        ++i_;
        return out;
    }
    // Skips one value without looking inside, however deep it nests.
    void SkipValue() {
        Skip();
        if (i_ >= t_.size()) return;
        if (t_[i_] == '"') return static_cast<void>(String());
        if (t_[i_] != '{' && t_[i_] != '[') {
            // A number, true, false or null ends at the next comma, closing bracket or white
            // space.
            while (i_ < t_.size() && std::string_view(",}] \t\r\n").find(t_[i_]) == std::string_view::npos)
                ++i_;
            return;
        }
        // Counts brackets in a loop and not by recursion, so deep nesting uses no stack. Strings
        // are passed over whole, because brackets inside them must not count.
        for (int depth = 0; i_ < t_.size();) {
            const char c = t_[i_];
            if (c == '"') {
                String();
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) {
                ++i_;
                return;
            }
            line_ += c == '\n';
            ++i_;
        }
    }
    void Value(const std::string& path) {
        Skip();
        if (found_ || i_ >= t_.size()) return;
        if (path == target_) {
            found_ = line_;
            return;
        }
        // The slash is part of the comparison, so a search for "/layers/10" does not go into
        // "/layers/1". Values off the path are skipped unopened.
        if (target_.compare(0, path.size() + 1, path + "/") != 0) return SkipValue();
        const char open = t_[i_];
        if (open != '{' && open != '[') return SkipValue();
        ++i_;
        for (size_t index = 0; !found_; ++index) {
            Skip();
            if (i_ >= t_.size() || t_[i_] == '}' || t_[i_] == ']') break;
            // The index serves as the name of an array element; in an object the key read next
            // replaces it.
            std::string key = std::to_string(index);
            if (open == '{') {
                key = String();
                Skip();
                ++i_;  // ':'
            }
            Value(path + "/" + key);
            if (found_) break;
            Skip();
            if (i_ < t_.size() && t_[i_] == ',') ++i_;
        }
        ++i_;
    }

    const std::string& t_;
    const std::string& target_;
    size_t i_ = 0, line_ = 1, found_ = 0;
};

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

void Place::Fail(const std::string& message) const {
    const size_t line = PathLine(text_, path_).Find();
    throw RecipeError(file_ + ": " + (path_.empty() ? "/" : path_) + ": " + message +
                      (line ? " (line " + std::to_string(line) + ")" : ""));
}

// Samples the voices of `r` render, summed: what rendering costs.
double VoiceSamples(const Recipe& r) {
    double seconds = 0;
    if (r.isMusic) {
        // Seconds per step: 120 beats a minute with 4 steps each give 0.125 s, so a note held for
        // 2 steps at gate 1 costs 0.25 s.
        const double step = 60.0 / (r.music.bpm * r.music.stepsPerBeat);
        for (const Track& t : r.music.tracks)
            for (const Note& n : t.notes) seconds += n.steps * step * t.gate;
    } else {
        for (const Layer& l : r.layers) seconds += l.repeat * l.length;
    }
    // Worked out in double, where a large product does not overflow as an int would.
    return seconds * r.rate;
}

void CheckWork(const Recipe& r, const Place& at) {
    if (VoiceSamples(r) > kMaxVoiceSamples)
        at.Fail("its voices would render " + std::to_string(static_cast<long long>(VoiceSamples(r))) +
                " samples, more than a recipe may ask for (" + std::to_string(kMaxVoiceSamples) + ")");
}

}  // namespace

Recipe ParseRecipe(const std::string& text, const std::string& file) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library's own text repeats the place; keep only its reason.
        std::string why = e.what();
        // Cuts at the first colon and space, which ends the library's "parse error at line ...,
        // column ...".
        if (const size_t colon = why.find(": "); colon != std::string::npos) why = why.substr(colon + 2);
        throw RecipeError(file + ":" + LineAndColumn(text, e.byte) + ": " + why);
    } catch (const json::exception& e) {
        // A number beyond a double ("1e999") has no byte position: its text shows where it is.
        std::string why = e.what();
        if (const size_t bracket = why.find("] "); bracket != std::string::npos)
            why = why.substr(bracket + 2);
        size_t byte = 0;
        // Takes what stands between the first and last quote of the message and looks for it in
        // the recipe. Without quotes the position stays 0, which comes out as 1:1.
        if (const size_t q = why.find('\''), end = why.rfind('\''); q != std::string::npos && end > q)
            byte = text.find(why.substr(q + 1, end - q - 1));
        // find counts from 0 and LineAndColumn from 1, hence the added one.
        throw RecipeError(file + ":" + (byte == std::string::npos ? "1:1" : LineAndColumn(text, byte + 1)) +
                          ": " + why);
    }
    Place at(file, text);
    OnlyFields(root, at, {"comment", "rate", "length", "peak", "loop", "seed", "layers", "music"});
    Recipe r;
    // The name is the file's without folder and extension, so "recipes/coin.json" yields "coin".
    r.name = std::filesystem::path(file).stem().string();
    r.rate = static_cast<int>(NumberField(root, "rate", at, r.rate, 4000, 96000));
    r.peakDb = NumberField(root, "peak", at, r.peakDb, -60, 0);
    r.loop = BoolField(root, "loop", at, r.loop);
    r.seed = static_cast<uint32_t>(NumberField(root, "seed", at, r.seed, 0, 4294967295.0));
    const bool hasLayers = root.contains("layers");
    // Equal answers mean both are present or neither is, and both cases are refused.
    if (hasLayers == root.contains("music")) at.Fail("a recipe has either \"layers\" or \"music\"");
    if (root.contains("music")) {
        if (root.contains("length")) at.Fail("music takes its length from its steps; drop \"length\"");
        auto g = at.Enter("music");
        r.isMusic = true;
        r.music = ReadMusic(root["music"], at);
        // 64 steps at 120 beats a minute and 4 steps a beat last 64 * 60 / 480 = 8 s.
        r.length = r.music.steps * 60.0 / (r.music.bpm * r.music.stepsPerBeat);
        if (r.length > kMaxSeconds) at.Fail("the music is longer than 120 s");
        CheckWork(r, at);
        return r;
    }
    if (!root.contains("length")) at.Fail("an effect needs a \"length\" in seconds");
    // Read before the layers, which use it for their default length and to refuse a late start.
    r.length = NumberField(root, "length", at, 0, 0.001, kMaxSeconds);
    // Held until the function returns, so a refusal by CheckWork is reported at "/layers".
    auto g = at.Enter("layers");
    const json& layers = root["layers"];
    if (!layers.is_array() || layers.empty()) at.Fail("expected a list of layers");
    for (size_t i = 0; i < layers.size(); ++i) {
        auto gi = at.Enter(i);
        r.layers.push_back(ReadLayer(layers[i], at, r.length));
    }
    CheckWork(r, at);
    return r;
}

Recipe LoadRecipe(const std::string& path) {
    // The size limit applies before any parsing. The path is passed on as well, since messages and
    // the recipe's name are made from it.
    return ParseRecipe(ReadFileCapped(path, kMaxRecipeBytes, "a recipe"), path);
}

}  // namespace sfx
