#pragma once
/// The `quorvel` command line: its options, their checks and their help (see Program.h).
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qv {

/// What the command line asked for.
struct Options {
    bool headless = false;
    long long frames = 0;
    double seconds = 0;
    double fps = 60;
    std::string scene = "0";
    std::string input;
    bool hold = false;
    std::string dataDir;
    std::string assets;
    bool printPrefs = false;
    bool tracePhysics = false;
    bool traceUi = false;
    bool traceLevels = false;
    bool dumpUi = false;
    std::string language;
    std::string adServer;
    long long seed = -1;  ///< none when negative
    bool adStandIns = false;
    bool check = false;
    std::string checkDir;
    std::string window;
    bool fullscreen = false;
    bool debugLines = false;
    std::string capture;
    std::string frameTimes;
    std::string record;
    bool replayCheck = false;
    bool fpsGiven = false;
    bool sceneGiven = false;
    bool paths = false;   ///< `--paths`: print the folders, run nothing
    bool schema = false;  ///< `schema`: write the level format's JSON Schema, run nothing
};

/// Reads the command line into `o`. Returns the exit code when the program is done already
/// (help or version printed on `out`: 0; a bad argument, one line on `err`: 2), else none.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& o, std::ostream& out,
                                    std::ostream& err);

/// "WxH", each from 64 to 16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);
/// Empty when `text` is a seed --seed takes (0 to the largest long long), else why not.
std::string CheckSeed(const std::string& text);

/// The locale `--language` stands for.
std::string LocaleForOption(const std::string& language);

/// The program's one shape of error line: "quorvel: TEXT", the text made printable.
void ErrorLine(std::ostream& err, std::string_view text);

}  // namespace qv
