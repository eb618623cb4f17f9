#pragma once
/// A sound recipe: the text a sound designer edits, read from JSON. One recipe makes one mono
/// 16-bit WAV file. Two kinds share the same voices:
///   effects: "layers", each a voice placed at a time for a length;
///   music:   "music", a step sequencer whose tracks play an instrument voice per note.
/// Every field is checked; an error names the recipe file and the JSON path of the bad value
/// ("knight_jump.json: /layers/1/wave: ..."), a syntax error the file's line and column.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sfx {

/// A recipe that cannot be read; what() is the whole message, place first.
class RecipeError : public std::runtime_error {
  public:
    explicit RecipeError(const std::string& what) : std::runtime_error(what) {}
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterKind { None, LowPass, HighPass, BandPass };

struct Envelope {
    double attack = 0.002;  ///< seconds from silence to full level
    double decay = 0.0;     ///< seconds of the (exponential) fall from full level to sustain
    double sustain = 1.0;   ///< level held after the decay, 0..1
    double release = 0.01;  ///< seconds of the final fade to silence, inside the voice's length
};

struct Filter {
    FilterKind kind = FilterKind::None;
    double from = 1000;  ///< cutoff (Hz) at the voice's start ...
    double to = 1000;    ///< ... and at its end (an exponential sweep)
    double q = 0.707;
};

/// One oscillator with its pitch, envelope, filter and level.
struct Voice {
    Wave wave = Wave::Sine;
    double duty = 0.5;      ///< square waves: the share of the period at +1
    double freqFrom = 440;  ///< Hz at the start; noise: the sample-and-hold rate (0: white)
    double freqTo = 440;    ///< Hz at the end
    bool linearSweep = false;
    double vibratoHz = 0;     ///< pitch wobble rate
    double vibratoDepth = 0;  ///< pitch wobble, as a fraction of the pitch
    Envelope env;
    Filter filter;
    double gain = 1;   ///< linear level of this voice in the mix
    double drive = 0;  ///< soft saturation; 0 is clean
};

/// An effect layer: a voice started `at` seconds in, lasting `length`, `repeat` times `every`
/// seconds apart. Each repetition draws fresh noise.
struct Layer {
    Voice voice;
    double at = 0;
    double length = 0.1;
    int repeat = 1;
    double every = 0;
    double pitchStep = 1;  ///< each repetition's pitch is the previous one's times this
    double gainStep = 1;   ///< each repetition's level is the previous one's times this
};

struct Note {
    int step = 0;     ///< first step
    int steps = 1;    ///< how many steps it lasts
    double freq = 0;  ///< Hz; for a hit ("x") the instrument's own pitch
    bool hit = false;
};

struct Track {
    Voice instrument;
    double gate = 1;  ///< share of the note's steps it sounds
    std::vector<Note> notes;
};

struct Music {
    double bpm = 120;
    int stepsPerBeat = 4;
    int steps = 64;
    std::vector<Track> tracks;
};

struct Recipe {
    std::string name;    ///< the recipe file's stem: the WAV file's name
    int rate = 22050;    ///< samples per second
    double length = 0;   ///< seconds; music: the whole pattern
    double peakDb = -3;  ///< the mix is scaled so its loudest sample is here (dBFS)
    bool loop = false;   ///< the end runs into the start: sound past the end wraps round
    uint32_t seed = 1;   ///< the noise of every layer derives from it
    std::vector<Layer> layers;
    bool isMusic = false;
    Music music;
};

/// The largest recipe file LoadRecipe reads: the game's longest is a few KiB.
constexpr std::uintmax_t kMaxRecipeBytes = 1 << 20;
/// The most samples a recipe's voices may render, summed over every layer repetition or note:
/// some forty minutes of voices at 22050 Hz, a minute or so of rendering.
constexpr long long kMaxVoiceSamples = 50'000'000;

/// Reads a recipe from JSON text; `file` names it in errors and gives its name.
Recipe ParseRecipe(const std::string& text, const std::string& file);
/// Reads a recipe file (a regular file of at most kMaxRecipeBytes).
Recipe LoadRecipe(const std::string& path);

}  // namespace sfx
