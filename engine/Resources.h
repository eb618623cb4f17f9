#pragma once
/// Resources by path without extension under the `resources/` folder of each asset root
/// ("loc/loc_en" is the file `resources/loc/loc_en.xtxt`). Roots are searched in order: the
/// assets folder first, then the build's generated assets (packed text tables).
///
/// A resource path is relative, with no `..`, no leading `/` and no NUL, and whatever file it
/// names must lie inside an asset root once symbolic links are followed: a link out of the
/// assets folder (to `/etc/passwd`) is refused, not read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

class Resources {
  public:
    /// Replaces the asset roots (each holds a `resources/` folder, scenes, build list...).
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& Roots();

    /// Throws qv::Error when `path` is not a resource path (see above).
    static void CheckPath(const std::string& path);

    /// The first existing file for `path` (any extension, or `path` + `extension` when given).
    /// Throws qv::Error "Resource not found: PATH" when there is none, and when the file found
    /// leads outside the asset roots.
    static std::filesystem::path Locate(const std::string& path, const std::string& extension = "");

    /// Throws qv::Error naming `shown` when `file` (an existing file) resolves to a place outside
    /// every asset root.
    static void RefuseOutsideRoots(const std::filesystem::path& file, const std::string& shown);

    /// Largest resource LoadBytes reads (checked before reading).
    static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{64} << 20;

    /// The whole file of the resource as bytes; throws qv::Error when missing, unreadable or
    /// larger than kMaxBytes.
    static std::vector<uint8_t> LoadBytes(const std::string& path);
};

}  // namespace qv
