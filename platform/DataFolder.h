#pragma once
/// The persistent data folder on the desktop: `$XDG_DATA_HOME/quorvel`, else
/// `$HOME/.local/share/quorvel` (the XDG base directory rules). `--data-dir` replaces it.
#include <filesystem>

namespace qv {

/// The default data folder; empty when neither XDG_DATA_HOME nor HOME is set (either one that is
/// not an absolute path is ignored, as the XDG rules ask).
std::filesystem::path DefaultDataFolder();

/// The persistent data folder of this run: the one set by SetPersistentDataFolder (the
/// program's `--data-dir`), else DefaultDataFolder(). Empty when there is none.
std::filesystem::path PersistentDataFolder();
/// Makes `folder` the run's persistent data folder; an empty path returns to the default.
void SetPersistentDataFolder(std::filesystem::path folder);

}  // namespace qv
