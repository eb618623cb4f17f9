/*
 * Turns the arguments into an Options, or into an exit code when nothing is left to run. Describe
 * ties options to fields, so the parse itself fills them in, and it attaches both the checks of
 * single values and the rules on which options go together. ParseCommandLine then adds what can
 * only be known after the whole line is read: whether the frame rate and scene were typed, and
 * whether the run length comes to at least one frame.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/PlatformServices.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"

namespace qv {
namespace {

// CLI11's own number checks print their whole range (up to 1.8e308) in the error line.
// The upper bound keeps frame counts (seconds times frames per second included) inside a
// long long; a billion seconds is some thirty years of simulated play.
CLI::Validator Above0(bool whole) {
    // The check only accepts or refuses the text; an empty string means accepted, which is CLI11's
    // convention for validators.
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            const std::string what =
                whole ? "a whole number from 1 to 1000000000000" : "a number above 0, at most 1000000000";
            const double limit = whole ? 1e12 : 1e9;
            try {
                size_t used = 0;
                const double v = std::stod(text, &used);
                // Digits only, because stod also takes forms such as "1e3" or "5.0", which are
                // numbers but not accepted as a whole count.
                const bool integral = text.find_first_not_of("0123456789") == std::string::npos;
                // Written as !(v > 0) so that NaN is refused too. The used count catches trailing
                // text: "5s" converts to 5 with one character used out of two.
                if (used != text.size() || !(v > 0) || v > limit || (whole && !integral))
                    return "must be " + what;
            } catch (const std::exception&) {
                // stod throws when there is no number at all or when it does not fit a double;
                // both get the same message as a value out of range.
                return "must be " + what;
            }
            return "";
        },
        whole ? "N>0" : "S>0");
}

// CLI11's range check lets NaN through (every comparison with it is false), and a NaN frame rate
// would run on a NaN clock after an undefined conversion to a frame count.
CLI::Validator FramesPerSecond() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            try {
                size_t used = 0;
                const double v = std::stod(text, &used);
                // The test is phrased as what is accepted, so NaN fails it and falls through to
                // the message below, as does text that stod throws on.
                if (used == text.size() && v >= 1 && v <= 10000) return "";
            } catch (const std::exception&) {
            }
            return "must be a number from 1 to 10000";
        },
        "1..10000");
}

// The run length in frames, or an error when it is no frame at all (--seconds 1e-300 would run
// nothing and report success).
std::string RunLengthProblem(const Options& o) {
    // An explicit frame count needs no conversion, and without --seconds there is no length to
    // judge.
    if (o.frames > 0 || !(o.seconds > 0)) return "";
    // The same rounding as the headless run uses for its frame count. 0.01 s at 60 frames per
    // second is 0.6, which rounds up to one frame and passes. The small subtraction keeps a
    // product that lands just above a whole number from gaining a frame: 0.07 times 100 comes out
    // slightly over 7 and must stay 7.
    if (std::ceil(o.seconds * o.fps - 1e-9) >= 1) return "";
    char shown[96];
    std::snprintf(shown, sizeof shown, "--seconds %g is shorter than one frame at %g frames per second",
                  o.seconds, o.fps);
    return shown;
}

/// What answers without running the game: where its files are, the level format.
void DescribeOutsideRuns(CLI::App& app, Options& o) {
    app.add_flag("--paths", o.paths, "Print the data, log and screenshot folders, then exit");
    // The callback writes through the captured reference, so the Options must outlive the parse.
    app.add_subcommand("schema", "Write the JSON Schema of scene and template files to standard output")
        ->callback([&o] { o.schema = true; });
}

void Describe(CLI::App& app, Options& o) {
    app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_VERSION);
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window on a simulated clock");
    auto* frames = app.add_option("--frames", o.frames, "Frames to run, then exit (also in the window)")
                       ->check(Above0(true));
    auto* seconds =
        app.add_option("--seconds", o.seconds, "Simulated seconds to run (headless)")->check(Above0(false));
    // Both set the length of the run, so only one may be given.
    frames->excludes(seconds);
    auto* fps = app.add_option("--fps", o.fps, "Simulated frames per second (headless)")
                    ->capture_default_str()
                    ->check(FramesPerSecond());
    auto* input = app.add_option("--input", o.input, "Input script or recording (see docs/input-script.md)")
                      ->check(CLI::ExistingFile);
    auto* hold = app.add_flag("--hold", o.hold, "Hold the pointer down throughout");
    auto* record = app.add_option("--record", o.record,
                                  "Write what the player does to FILE, a recording that replays the run "
                                  "(quorvel --headless --input FILE)");
    record->excludes(hold);
    auto* replayCheck = app.add_flag("--replay-check", o.replayCheck,
                                     "With --input of a recording: compare the state after every frame with "
                                     "the recorded one and name the first that differs");
    // A check compares against a recording, hence the need for an input file. Whether that file
    // really is a recording is not known until it is loaded.
    replayCheck->needs(input)->excludes(record);
    // These have meaning only on the simulated clock. The rule applies when the option is typed;
    // the default of 60 for --fps does not call for --headless.
    for (CLI::Option* opt : std::initializer_list<CLI::Option*>{seconds, fps, replayCheck})
        opt->needs(headless);
    auto* window = app.add_option("--window", o.window, "Window size WxH (default 1280x720)")
                       ->check(CLI::Validator(
                           [](std::string& t) -> std::string {
                               int w = 0, h = 0;
                               // The parsed numbers are thrown away here: the option keeps its
                               // text, and this only decides whether that text is acceptable.
                               return ParseWindowSize(t, w, h) ? "" : "must be WxH, each from 64 to 16384";
                           },
                           "WxH"));
    auto* fullscreen =
        app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 or Alt+Enter toggle it)");
    auto* capture = app.add_option("--capture", o.capture,
                                   "Write the last presented picture to this PNG file (with --frames)");
    // The picture is the last one presented, so a set number of frames fixes which one that is.
    capture->needs(frames);
    auto* frameTimes =
        app.add_option("--frame-times", o.frameTimes,
                       "Write each picture's time (steps, drawing, finish; vsync off) to this file");
    auto* debugLines = app.add_flag("--debug-lines", o.debugLines,
                                    "Draw the development lines (button slide paths) in the window");
    // All of these concern the window, which a headless run does not have.
    for (CLI::Option* opt :
         std::initializer_list<CLI::Option*>{window, fullscreen, capture, debugLines, frameTimes})
        opt->excludes(headless);
    app.add_option("--scene", o.scene, "Scene to start with, by name or build index")->capture_default_str();
    app.add_option("--data-dir", o.dataDir,
                   "Folder of the preferences store (default $XDG_DATA_HOME/quorvel)");
    app.add_option("--assets", o.assets, "Assets folder")->check(CLI::ExistingDirectory);
    app.add_flag("--print-prefs", o.printPrefs,
                 "Print the preferences store at exit, one 'key kind value' line each");
    app.add_flag("--trace-physics", o.tracePhysics, "Trace physics events to standard output");
    app.add_flag("--trace-ui", o.traceUi, "Trace interface events to standard output");
    app.add_flag("--trace-levels", o.traceLevels,
                 "Trace level loads (frame, scene, build index) and the run's end to standard output");
    app.add_flag("--dump-ui", o.dumpUi,
                 "Print the elements that take the pointer (name, text, rectangle, reachable) at each "
                 "screen change and at exit");
    app.add_option("--language", o.language,
                   "Language instead of the system's: en, zh (or zh_CN), zh_tw (or zh_TW), or any locale");
    app.add_option(
           "--ad-server", o.adServer,
           "Advert configuration server (http:// or https:// address); a headless run asks none without it")
        ->check(CLI::Validator(CheckAdServer, "URL"));
    app.add_flag("--ad-stand-ins", o.adStandIns,
                 "Show the advert stand-ins (also the preference desktop.adStandIns 1); off by default");
    app.add_option("--seed", o.seed, "Seed of the game's random draws (headless default 0)")
        ->check(CLI::Validator(CheckSeed, "0.." + std::to_string(LLONG_MAX)));
    CLI::App* check =
        app.add_subcommand("check", "Load every scene and template of an assets folder and check the wiring");
    check->add_option("DIR", o.checkDir, "Assets folder (default: the game's)")
        ->check(CLI::ExistingDirectory);
    check->callback([&o] { o.check = true; });
    DescribeOutsideRuns(app, o);
}

}  // namespace

std::string CheckSeed(const std::string& text) {
    // Checked before the conversion, which would take a number too long for it as the largest.
    errno = 0;
    // strtoll answers an overflow with the nearest limit and sets errno, so errno is cleared first
    // and tested after. 9223372036854775807 passes, while one more converts to the same value but
    // is refused through ERANGE.
    char* end = nullptr;
    const long long seed = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, since there the end pointer also stands on the terminator. A
    // leading plus or space is refused by hand because strtoll would accept it.
    if (text.empty() || *end != '\0' || errno == ERANGE || seed < 0 || text[0] == '+' || text[0] == ' ')
        return "must be a whole number from 0 to " + std::to_string(LLONG_MAX);
    return "";
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    // Both sides must have text: "x720" fails with the separator at 0, and "1280x" fails because 4
    // + 1 reaches the size of 5.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    for (const std::string& part : {w, h}) {
        // At most five digits keeps the value at 99999 or below, so stoi cannot overflow. A second
        // separator, as in "1x2x3", is refused here as a non-digit.
        if (part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    }
    // The outputs are written before the range test, so "63x720" leaves 63 and 720 in them and
    // still returns false. Use them only after true.
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

// The option also takes the game's own language names ("zh", "zh_tw", as the text tables are
// named): a bare "zh" as a system locale says no script and reads as English, but a player who
// types it on the command line means Simplified Chinese.
std::string LocaleForOption(const std::string& language) {
    // The match is exact; other text, including "zh_CN", passes through unchanged.
    if (language == "zh") return "zh_CN";
    if (language == "zh_tw") return "zh_TW";
    return language;
}

void ErrorLine(std::ostream& err, std::string_view text) {
    // Made printable once, so the stream and the log file get the same text.
    const std::string line = "quorvel: " + Printable(text);
    err << line << "\n";
    LogFileOnly(line);  // the run's log file, when one is open, keeps the error too
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& o, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app{"Quorvel: a one-button 3D side-scrolling platformer.", "quorvel"};
    Describe(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // Must stay the last handler: help and version requests are also ParseErrors in CLI11, and
        // would otherwise be reported as bad arguments with code 2.
        ErrorLine(err, std::string(e.what()) + " (see quorvel --help)");
        return 2;
    }
    // Counted rather than compared with the default, so that a typed "--fps 60" still counts as
    // the player's choice when a recording brings its own rate.
    o.fpsGiven = app.count("--fps") > 0;
    o.sceneGiven = app.count("--scene") > 0;
    // Checked after the parse because it depends on two options together, and they may come in
    // either order.
    if (const std::string problem = RunLengthProblem(o); !problem.empty()) {
        ErrorLine(err, problem + " (see quorvel --help)");
        return 2;
    }
    return std::nullopt;
}

}  // namespace qv
