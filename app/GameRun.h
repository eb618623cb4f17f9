#pragma once
/// One run of the game (headless or in the window), in steps: its input, its data folder, its
/// outside services, its front end, the loop, what it writes at the end, and the one teardown.
#include <ostream>

#include "app/CommandLine.h"

namespace qv {

/// Runs the game as `o` says; the engine is reset and every class registered. Returns the exit
/// code (0, or 1 after an error line on `err`); the summary (and `--print-prefs`) go to `out`.
int RunGame(Options o, std::ostream& out, std::ostream& err);

}  // namespace qv
