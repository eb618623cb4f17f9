#pragma once
/// Where this program's assets are. An installed program uses `<exe>/../share/quorvel`; a
/// program inside its build tree uses the source tree's `assets/` with the build's packed text
/// tables; `--assets DIR` (or `check DIR`) replaces the assets folder, and the build's tables
/// still complete it inside the build tree. A program moved out of its build tree never reads
/// that tree.
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

/// The folder of the running program (empty when the system cannot say).
std::filesystem::path ExecutableDir();

/// The resource roots, assets folder first. `chosen` is the folder the user named (empty: none);
/// `forPlay` also requires the packed text tables a run reads. Throws Error with one line naming
/// the folder and what it lacks.
std::vector<std::filesystem::path> FindAssetRoots(const std::string& chosen, bool forPlay);

}  // namespace qv
