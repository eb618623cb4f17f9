#include "engine/level/AssetRoots.h"

#include "engine/Error.h"

namespace qv {

std::vector<std::filesystem::path> ChooseAssetRoots(const AssetSearch& search) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path main;
    if (search.commandLine) {
        if (!fs::is_directory(*search.commandLine, ec)) {
            throw Error("The assets folder " + search.commandLine->string() + " does not exist");
        }
        main = *search.commandLine;
    } else if (!search.besideExecutable.empty() && fs::is_directory(search.besideExecutable, ec)) {
        // An installed folder counts even when incomplete, so its fault is named instead of
        // another copy of the game's assets being read.
        main = search.besideExecutable;
    } else if (!search.sourceTree.empty() && fs::is_directory(search.sourceTree, ec)) {
        main = search.sourceTree;
    } else {
        throw Error("No assets folder found: pass --assets DIR");
    }
    std::vector<fs::path> roots{main};
    if (!search.buildAssets.empty() && fs::is_directory(search.buildAssets, ec) &&
        !fs::equivalent(search.buildAssets, main, ec)) {
        roots.push_back(search.buildAssets);
    }
    return roots;
}

}  // namespace qv
