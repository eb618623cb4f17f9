#pragma once
/// Where the game's assets are: `--assets DIR`, else the installed folder beside the executable
/// (`<exe>/../share/quorvel`), else the source tree's `assets/`. The build's generated assets
/// (packed text tables) are searched second.
#include <filesystem>
#include <optional>
#include <vector>

namespace qv {

struct AssetSearch {
    std::optional<std::filesystem::path> commandLine;  ///< `--assets DIR`, taken as given
    std::filesystem::path besideExecutable;            ///< `<exe dir>/../share/quorvel`
    std::filesystem::path sourceTree;                  ///< the build's source `assets/`
    std::filesystem::path buildAssets;                 ///< the build's generated assets
};

/// The asset roots in search order (the assets folder first). Throws Error when no candidate
/// exists.
std::vector<std::filesystem::path> ChooseAssetRoots(const AssetSearch& search);

}  // namespace qv
