#pragma once
/// The persistent data folder on the desktop: `$XDG_DATA_HOME/quorvel`, else
/// `$HOME/.local/share/quorvel` (the XDG base directory rules). `--data-dir` replaces it.
#include <filesystem>

namespace qv {

/// The default data folder; empty when neither XDG_DATA_HOME nor HOME is set (an XDG_DATA_HOME
/// that is not an absolute path is ignored, as the XDG rules ask).
std::filesystem::path DefaultDataFolder();

}  // namespace qv
