// The sound synthesizer: the committed clips are what their recipes make, byte for byte; a bad
// recipe names its place; the WAV files are well formed; loops meet at their seam; and every
// clip the game's data names exists, lasts what the data says and sits at a sane level.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "tools/sfxgen/Recipe.h"
#include "tools/sfxgen/Synth.h"
#include "tools/sfxgen/Wav.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRecipes = fs::path(QUORVEL_SOURCE_DIR) / "tools/sfxgen/recipes";
const fs::path kClips = fs::path(QUORVEL_SOURCE_DIR) / "assets/resources/clips";

std::vector<fs::path> Recipes() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kRecipes))
        if (e.path().extension() == ".json") out.push_back(e.path());
    // Directory iteration has no specified order; sorting makes failures appear in the same order
    // on each run.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Sfxgen, EveryCommittedClipIsWhatItsRecipeMakesAndARenderRepeatsExactly) {
    const auto recipes = Recipes();
    // Without a minimum, an empty or misplaced recipe folder would let the loop below pass without
    // checking anything.
    ASSERT_GE(recipes.size(), 20u);
    for (const fs::path& path : recipes) {
        const sfx::Recipe r = sfx::LoadRecipe(path.string());
        const std::vector<uint8_t> made = sfx::EncodeWav(sfx::Render(r), r.rate);
        // A second render of the same recipe catches state carried from one render into the next,
        // such as a noise generator that is not reseeded.
        EXPECT_EQ(made, sfx::EncodeWav(sfx::Render(r), r.rate)) << path;
        const fs::path clip = kClips / (r.name + ".wav");
        ASSERT_TRUE(fs::exists(clip)) << clip << " is missing: run `ninja sfxgen_clips`";
        // Compared inside EXPECT_TRUE so that a mismatch prints the advice and not the bytes of
        // two clips.
        EXPECT_TRUE(sfx::ReadBytes(clip.string()) == made)
            << clip << " differs from what " << path.filename() << " makes: run `ninja sfxgen_clips`";
    }
}

TEST(Sfxgen, ARecipeErrorNamesItsPlace) {
    // A valid layer, spliced in where a case needs one, so that the fault under test is the one
    // the parser meets.
    const std::string layer = R"({"wave": "sine", "freq": 440})";
    const struct {
        std::string text;
        std::string place;
    } cases[] = {
        {"{\n  \"length\": 0.2,\n  \"layers\": [ {\"wave\": \"sine\"} \n}", "bad.json:4:1: "},
        {R"({"length": 0.2, "layers": [)" + layer + R"(, {"wave": "sawtooth"}]})",
         "bad.json: /layers/1/wave: unknown wave"},
        {R"({"length": 0.2, "layers": [{"wave": "sine", "frq": 3}]})",
         "bad.json: /layers/0/frq: unknown field"},
        {R"({"length": -1, "layers": [)" + layer + "]}", "bad.json: /length: expected a number from"},
        {R"({"length": 0.2, "layers": [{"filter": {"type": "lowpass"}}]})",
         "bad.json: /layers/0/filter: a filter needs"},
        {R"({"length": 0.2, "layers": [{"freq": [1, 2, 3]}]})",
         "bad.json: /layers/0/freq: expected a number or"},
        {R"({"length": 0.2})", "bad.json: /: a recipe has either"},
        {R"({"music": {"tracks": [{"notes": "C4 H4 . ."}], "steps": 4}})",
         "bad.json: /music/tracks/0/notes: token 2 \"H4\" is not a note"},
        {R"({"music": {"tracks": [{"notes": "C4 . ."}], "steps": 4}})",
         "bad.json: /music/tracks/0/notes: the pattern has 3 steps"},
    };
    for (const auto& c : cases) {
        try {
            sfx::ParseRecipe(c.text, "bad.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sfx::RecipeError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.place, 0), 0u) << e.what() << "\nexpected: " << c.place;
        }
    }
}

// Every error names the file and where in it: a number beyond a double by its line and column,
// a bad value by its JSON path and line, too much work or an input that is no recipe file by
// the file; none of them reads or renders without bound.
TEST(Sfxgen, EveryErrorNamesTheFileAndTheWorkAndInputAreBounded) {
    // In the last case the layer gives no length, so it takes the recipe's 120 s; 1000 repeats ask
    // for 120,000 s of voice. That is refused while parsing, before anything is rendered.
    const struct {
        std::string text;
        std::string start, contains;
    } cases[] = {
        {"{\"length\": 0.2,\n \"layers\": [{\"gain\": 1e999}]}", "bad.json:2:", "number overflow"},
        {"{\"length\": 0.2,\n \"layers\": [\n  {\"wave\": \"sine\"},\n  {\"wave\": \"sawtooth\"}]}",
         "bad.json: /layers/1/wave: unknown wave", "(line 4)"},
        {R"({"length": 120, "layers": [{"repeat": 1000, "every": 0.1}]})",
         "bad.json: /layers:", "more than a recipe may ask for"},
    };
    for (const auto& c : cases) {
        try {
            sfx::ParseRecipe(c.text, "bad.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sfx::RecipeError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.contains), std::string::npos) << e.what();
        }
    }
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("quorvel-sfxgen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.json", huge = dir / "huge.json";
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::ofstream(huge) << "{}";
    // Extending the file fills it with zeros, which puts it one byte over the limit without
    // writing that much data.
    fs::resize_file(huge, sfx::kMaxRecipeBytes + 1);
    for (const std::string& file : {std::string("/dev/zero"), fifo.string(), huge.string()}) {
        try {
            sfx::LoadRecipe(file);
            ADD_FAILURE() << "read: " << file;
        } catch (const std::exception& e) {
            // Any standard exception will do here, as long as its message starts with the file's
            // path.
            EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u) << e.what();
        }
    }
    fs::remove_all(dir);
}

TEST(Sfxgen, TheWavHeaderDescribes16BitMonoPcmAtTheRecipesRate) {
    const sfx::Recipe r = sfx::ParseRecipe(
        R"({"rate": 11025, "length": 0.1, "layers": [{"wave": "square", "freq": 300}]})", "tone.json");
    const std::vector<int16_t> samples = sfx::Render(r);
    ASSERT_EQ(samples.size(), 1103u);  // 0.1 s at 11025 Hz, rounded
    const std::vector<uint8_t> wav = sfx::EncodeWav(samples, r.rate);
    // WAV numbers are stored with the lowest byte first: 11025 is 0x2B11, so its four bytes are 11
    // 2B 00 00.
    auto u32 = [&](size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24; };
    auto u16 = [&](size_t at) { return wav[at] | wav[at + 1] << 8; };
    auto tag = [&](size_t at) { return std::string(wav.begin() + at, wav.begin() + at + 4); };
    // 44 header bytes and 1103 samples of 2 bytes make 2250. The RIFF size at offset 4 leaves out
    // its own 8-byte chunk header, giving 2242.
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(tag(0), "RIFF");
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(tag(8), "WAVE");
    EXPECT_EQ(tag(12), "fmt ");
    EXPECT_EQ(u32(16), 16);
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 11025);
    EXPECT_EQ(u32(28), 22050);  // bytes per second
    EXPECT_EQ(u16(32), 2);      // bytes per frame
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(tag(36), "data");
    EXPECT_EQ(u32(40), 2 * samples.size());
    const sfx::WavData back = sfx::DecodeWav(wav);
    EXPECT_EQ(back.rate, 11025);
    EXPECT_EQ(back.samples, samples);
    // 40 bytes end just before the data size field, so the decoder has to notice the short header
    // and not read beyond it.
    EXPECT_THROW(sfx::DecodeWav(std::vector<uint8_t>(wav.begin(), wav.begin() + 40)), std::runtime_error);
}

TEST(Sfxgen, ALoopsLastSampleRunsIntoItsFirst) {
    // Held tones that run past the end: without the wrap the seam would jump by the tone.
    const sfx::Recipe r = sfx::ParseRecipe(R"({"length": 0.5, "loop": true, "layers": [
        {"wave": "saw", "freq": 97, "at": 0.3, "length": 0.4, "env": {"attack": 0.05, "release": 0.1}},
        {"wave": "noise", "length": 0.5, "filter": {"type": "lowpass", "cutoff": 300}}]})",
                                           "loop.json");
    // The saw starts at 0.3 s and lasts 0.4 s, so its last 0.2 s lie beyond the 0.5 s loop and
    // have to be carried round to the start.
    const sfx::WavStats s = sfx::Measure({r.rate, sfx::Render(r)});
    EXPECT_LE(s.seam, s.p99Step) << "the seam jumps further than the sound itself does";
    for (const fs::path& path : Recipes()) {
        const sfx::Recipe rr = sfx::LoadRecipe(path.string());
        // A recipe that does not loop has no seam to meet.
        if (!rr.loop) continue;
        const sfx::WavStats st = sfx::Measure({rr.rate, sfx::Render(rr)});
        EXPECT_LE(st.seam, st.p99Step) << path.filename();
    }
}

TEST(Sfxgen, TheMathMatchesTheLibrarysToWellBelowOneSampleStep) {
    for (double x = -3; x <= 3; x += 0.01)
        EXPECT_NEAR(sfx::math::Sin2Pi(x), std::sin(2 * std::numbers::pi * x), 1e-10) << x;
    // Compared as a ratio because exp runs from about 1e-13 to 1e13 over this range, where one
    // absolute tolerance would be too loose at one end and too strict at the other.
    for (double x = -30; x <= 30; x += 0.1) EXPECT_NEAR(sfx::math::Exp(x) / std::exp(x), 1, 1e-12) << x;
    // Multiplying by 1.7 spreads the samples evenly over the nine decades; a fixed step would
    // leave the small values almost untested.
    for (double x = 1e-4; x <= 1e5; x *= 1.7) EXPECT_NEAR(sfx::math::Log(x), std::log(x), 1e-12) << x;
}

/// Every AudioClip in the game's data: an object with a "file" ending in .wav and a "length".
void FindClips(const nlohmann::json& v, const std::function<void(const nlohmann::json&)>& found) {
    if (v.is_object()) {
        // A match does not end the search: the loop below still goes into its children, so a clip
        // nested in another is found too.
        if (v.contains("file") && v["file"].is_string() && v.contains("length")) found(v);
        for (const auto& [key, child] : v.items()) FindClips(child, found);
    } else if (v.is_array()) {
        for (const auto& child : v) FindClips(child, found);
    }
}

TEST(Sfxgen, EveryClipTheGameNamesExistsLastsItsLengthAndSitsAtASaneLevel) {
    std::map<std::string, double> lengths;  // file -> the data's length
    const fs::path assets = fs::path(QUORVEL_SOURCE_DIR) / "assets";
    for (const auto& e : fs::recursive_directory_iterator(assets)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        // With exceptions off, bad JSON comes back as a discarded value, which lets the assertion
        // name the file.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << e.path();
        FindClips(doc, [&](const nlohmann::json& clip) {
            const std::string file = clip["file"].get<std::string>();
            const double length = clip["length"].get<double>();
            // Asked with count first, because operator[] would insert a 0 for a new file and the
            // comparison would then fail.
            if (lengths.count(file)) {
                EXPECT_NEAR(lengths[file], length, 1e-3) << file << " has two lengths (" << e.path() << ")";
            }
            lengths[file] = length;
        });
    }
    // Guards against a search that finds nothing, which would let the checks below pass unused.
    ASSERT_GE(lengths.size(), 20u);
    uintmax_t bytes = 0;
    for (const auto& [file, length] : lengths) {
        // The data names clips relative to assets/resources, although the search above covers the
        // whole assets folder.
        const fs::path path = assets / "resources" / file;
        ASSERT_TRUE(fs::exists(path)) << file;
        bytes += fs::file_size(path);
        const sfx::WavStats s = sfx::Measure(sfx::DecodeWav(sfx::ReadBytes(path.string())));
        EXPECT_NEAR(s.seconds, length, 0.001) << file << ": the data's length is not the sound's";
        EXPECT_EQ(s.clipped, 0) << file;
        // Music is told from effects by its path alone, so a clip with "music" anywhere in its
        // file name gets the quieter limit.
        const bool music = file.find("music") != std::string::npos;
        if (music) {
            EXPECT_LT(s.peakDb, -6) << file << ": music sits under the effects";
        } else {
            // Effects have a floor as well as a ceiling, so a clip that is nearly silent fails
            // too.
            EXPECT_GT(s.peakDb, -12) << file;
            EXPECT_LT(s.peakDb, -2.5) << file;
        }
    }
    EXPECT_LT(bytes, 2'000'000u) << "the game's sounds stay small";
}

}  // namespace
