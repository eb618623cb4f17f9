#pragma once
/// The `quorvel` program as a function, so tests run it in-process:
///
///   quorvel [--window WxH] [--fullscreen] [--frames N [--capture FILE.png]]   (the game window)
///           [--frame-times FILE]
///   quorvel --headless [--frames N | --seconds S] [--fps F]                  (no window)
///       both: [--scene NAME|INDEX] [--input FILE] [--hold] [--print-prefs] [--data-dir DIR]
///             [--assets DIR] [--trace-physics] [--trace-ui] [--language CODE] [--ad-server URL]
///             [--seed N]
///   quorvel check [DIR]
///
/// Exit codes: 0 done, 1 a load error (scene, input script, assets), no display for the window,
/// a capture not written, or problems found by `check`, 2 bad arguments. Help and version go to `out`, errors
/// to `err` as one line.
#include <ostream>

namespace qv {

int RunProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace qv
