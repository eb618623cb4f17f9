#pragma once
/// Where the game keeps what it writes outside its data folder, by the XDG rules: a variable
/// that is not an absolute path is ignored, and so is a HOME that is not one.
///   - the log files: `$XDG_STATE_HOME/quorvel` (default `~/.local/state/quorvel`) for the
///     default data folder; a data folder chosen with `--data-dir` keeps its own logs, so runs
///     side by side never rotate each other's;
///   - the screenshots: `Quorvel` in the pictures folder that `xdg-user-dir PICTURES` names
///     (`$XDG_CONFIG_HOME/user-dirs.dirs`), else the data folder.
#include <filesystem>

namespace qv {

/// `$variable` when it is an absolute path, else `$HOME/underHome` when HOME is absolute, else
/// empty.
std::filesystem::path XdgBaseFolder(const char* variable, const char* underHome);

/// The folder of the log files of a run on `dataFolder`; empty when the run has none.
std::filesystem::path LogFolderFor(const std::filesystem::path& dataFolder);

/// The user's pictures folder; empty when user-dirs.dirs and the environment name none, or name
/// the home folder itself (the way xdg-user-dirs says "no such folder").
std::filesystem::path PicturesFolder();

/// Where screenshots go: PicturesFolder()/Quorvel, else `dataFolder`.
std::filesystem::path ScreenshotFolderFor(const std::filesystem::path& dataFolder);

}  // namespace qv
