/*
 * Works out which folders resources are read from, and refuses a set that lacks a needed file.
 * FindAssetRoots gathers candidates from the user's choice, the running binary's place and paths
 * fixed at build time, then leaves the choice among them to ChooseAssetRoots. The result is
 * checked afterwards: the scene list first, then the packed tables when the run will play.
 */
#include "app/AssetPlaces.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "engine/Error.h"
#include "engine/level/AssetRoots.h"

namespace qv {

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

namespace {
namespace fs = std::filesystem;

bool IsInside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    const fs::path f = fs::weakly_canonical(folder, ec);
    if (ec || f.empty()) return false;
    // Compares whole path components, so /src/build2 is not inside /src/build although the text
    // begins alike. A folder counts as inside itself.
    auto [fEnd, pAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return fEnd == f.end();
}

// The packed tables the build makes, relative to an assets folder, separated by ':'.
std::vector<std::string> PackedTables() {
    std::vector<std::string> out;
    const std::string_view list = QUORVEL_PACKED_TABLES;
    for (size_t start = 0; start < list.size();) {
        // Without a further ':' find gives npos, which min turns into the list's length. "a::b"
        // yields a, skips the empty piece at 2, yields b and ends with start at 5.
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) out.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool InSomeRoot(const std::vector<fs::path>& roots, const std::string& file) {
    std::error_code ec;
    for (const fs::path& root : roots) {
        if (fs::is_regular_file(root / file, ec)) return true;
    }
    return false;
}

}  // namespace

std::vector<fs::path> FindAssetRoots(const std::string& chosen, bool forPlay) {
    const fs::path exeDir = ExecutableDir();
    AssetSearch search;
    if (!chosen.empty()) search.commandLine = fs::path(chosen);
    if (!exeDir.empty()) search.besideExecutable = (exeDir / ".." / "share" / "quorvel").lexically_normal();
    // Inside the build tree the installed folder need not exist; outside it, a missing one is an
    // error unless the user named a folder.
    if (IsInside(exeDir, QUORVEL_BUILD_DIR)) {
        search.sourceTree = QUORVEL_SOURCE_ASSETS_DIR;
        search.buildAssets = QUORVEL_BUILD_ASSETS_DIR;
    } else if (std::error_code ec; !search.commandLine && !fs::is_directory(search.besideExecutable, ec)) {
        throw Error("No assets folder found: the game looks in " + search.besideExecutable.string() +
                    "; pass --assets DIR");
    }
    std::vector<fs::path> roots = ChooseAssetRoots(search);
    const std::string folder = roots.front().string();
    std::error_code ec;
    if (!fs::is_regular_file(roots.front() / "build.json", ec))
        throw Error("The assets folder " + folder +
                    " is incomplete: it has no build.json (the list of scenes)");
    if (!forPlay) return roots;
    for (const std::string& table : PackedTables()) {
        // A table may lie in any root, while build.json must be in the first.
        if (!InSomeRoot(roots, table))
            throw Error("The assets folder " + folder + " is incomplete: it has no " + table +
                        " (a packed text table that quorvel-txt makes from loc/)");
    }
    return roots;
}

}  // namespace qv
