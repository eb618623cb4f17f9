// quorvel-sfxgen: makes the game's sounds and music from the recipes in tools/sfxgen/recipes.
// Exit codes: 0 ok, 1 a bad recipe, a file error or a difference found, 2 bad usage.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/sfxgen/Recipe.h"
#include "tools/sfxgen/Synth.h"
#include "tools/sfxgen/Wav.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "quorvel-sfxgen: synthesizes sound effects and music loops from text recipes.\n"
    "\n"
    "Usage:\n"
    "  quorvel-sfxgen [--out DIR] RECIPE.json...   write DIR/NAME.wav for each recipe NAME.json\n"
    "                                               (DIR defaults to the current folder)\n"
    "  quorvel-sfxgen --check DIR RECIPE.json...   report every WAV in DIR that differs from what\n"
    "                                               its recipe makes, byte for byte\n"
    "  quorvel-sfxgen --stats FILE.wav...          duration, peak and RMS (dBFS), clipped samples,\n"
    "                                               and the jump where the file would loop\n"
    "  quorvel-sfxgen --help\n"
    "\n"
    "A recipe is JSON: {\"length\": s, \"layers\": [...]} for an effect or {\"music\": {...}} for a\n"
    "loop; see tools/sfxgen/README.md. The same recipe always gives the same bytes.\n"
    "Exit status: 0 ok, 1 a bad recipe, a file error or a difference, 2 bad usage.\n";

// Returns the exit code so that main can report and leave in one statement.
int Usage(const std::string& why) {
    std::cerr << "quorvel-sfxgen: " << why << " (see quorvel-sfxgen --help)\n";
    return 2;
}

// A file that fails is reported and the rest are still measured; status remembers that something
// went wrong.
int Stats(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& file : files) {
        try {
            const sfx::WavStats s = sfx::Measure(sfx::DecodeWav(sfx::ReadBytes(file)));
            // The temporary string built for the clipping text lives until printf returns, so its
            // c_str() stays valid for the call.
            std::printf("%s: %.3f s, peak %.1f dBFS, RMS %.1f dBFS, %s, loop seam %.4f (p99 step %.4f)\n",
                        file.c_str(), s.seconds, s.peakDb, s.rmsDb,
                        s.clipped ? (std::to_string(s.clipped) + " samples clip").c_str() : "no clipping",
                        s.seam, s.p99Step);
            // Clipping makes the exit code 1 although the figures were printed. Measure counts a
            // sample of 32767 as clipped, so a file that just touches full scale lands here too.
            if (s.clipped) status = 1;
        } catch (const std::exception& e) {
            std::cerr << "quorvel-sfxgen: " << file << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

// Both modes render the recipe in full and differ only in the last step: check compares the bytes
// with the file in dir and writes nothing, otherwise the file is replaced. An exception ends only
// the recipe it came from.
int Make(const std::vector<std::string>& recipes, const fs::path& dir, bool check) {
    int status = 0;
    for (const std::string& path : recipes) {
        try {
            const sfx::Recipe recipe = sfx::LoadRecipe(path);
            const std::vector<uint8_t> wav = sfx::EncodeWav(sfx::Render(recipe), recipe.rate);
            // The name comes from the loaded recipe, so two recipes with the same name share one
            // output file and the later one overwrites it.
            const fs::path out = dir / (recipe.name + ".wav");
            if (check) {
                // With an error code, exists returns false instead of throwing, so a path that
                // cannot be examined is reported as missing.
                std::error_code ec;
                if (!fs::exists(out, ec)) {
                    std::cerr << out.string() << ": missing (made by " << path << ")\n";
                    status = 1;
                } else if (sfx::ReadBytes(out.string()) != wav) {
                    std::cerr << out.string() << ": differs from what " << path << " makes\n";
                    status = 1;
                }
            } else {
                sfx::WriteBytes(out.string(), wav);
            }
        } catch (const std::exception& e) {
            std::cerr << "quorvel-sfxgen: " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no recipe given");
    std::string mode = "make";
    fs::path dir = ".";
    std::vector<std::string> files;
    // Options and file names may come in any order, since files are only collected here and
    // handled after the loop. A later option can change the mode or folder set by an earlier one.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--out" || a == "--check") {
            if (i + 1 >= args.size()) return Usage(a + " needs a folder");
            if (a == "--check") mode = "check";
            // Steps over the folder so that it is not taken for a recipe on the next round.
            dir = args[++i];
        } else if (a == "--stats") {
            mode = "stats";
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else {
            // A lone "-" also ends up here, as an ordinary file name.
            files.push_back(a);
        }
    }
    if (files.empty()) return Usage(mode == "stats" ? "no WAV file given" : "no recipe given");
    if (mode == "stats") return Stats(files);
    std::error_code ec;
    // Tested once before any rendering, as the folder is not created. Stats has already returned
    // by now because it uses no folder.
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "quorvel-sfxgen: " << dir.string() << " is not a folder\n";
        return 1;
    }
    return Make(files, dir, mode == "check");
}
