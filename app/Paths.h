#pragma once
/// `quorvel --paths`: where the game keeps what it writes, one labelled line each.
#include <ostream>
#include <string>

namespace qv {

/// Prints "data: DIR", "log: DIR" and "screenshots: DIR" for a run with `--data-dir dataDir`
/// (empty: the default); a folder there is none of says why. Returns the exit code, 0.
int PrintPaths(const std::string& dataDir, std::ostream& out);

}  // namespace qv
