// Fuzzes the sound tool's recipe reader: any bytes must end in a recipe or sfx::RecipeError, and a
// recipe that reads must render. Rendering is the cost a recipe asks for, bounded by the reader;
// only small ones are rendered here, so each input takes milliseconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/sfxgen/Recipe.h"
#include "tools/sfxgen/Synth.h"

namespace {

double Samples(const sfx::Recipe& r) {
    double seconds = 0;
    if (r.isMusic) {
        const double step = 60.0 / (r.music.bpm * r.music.stepsPerBeat);
        for (const sfx::Track& t : r.music.tracks)
            for (const sfx::Note& n : t.notes) seconds += n.steps * step * t.gate;
    } else {
        for (const sfx::Layer& l : r.layers) seconds += l.repeat * l.length;
    }
    return (seconds + r.length) * r.rate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const sfx::Recipe recipe = sfx::ParseRecipe(text, "fuzz.json");
        if (Samples(recipe) <= 200000) sfx::Render(recipe);
    } catch (const sfx::RecipeError&) {
        // a bad recipe is reported with its place, never a crash
    }
    return 0;
}
