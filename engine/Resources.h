#pragma once
/// Resources by path without extension under the `resources/` folder of each asset root
/// ("loc/loc_en" is the file `resources/loc/loc_en.xtxt`). Roots are searched in order: the
/// assets folder first, then the build's generated assets (packed text tables).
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

    /// The first existing file for `path` (any extension, or `path` + `extension` when given).
    /// Throws qv::Error "Resource not found: PATH" when there is none.
    static std::filesystem::path Locate(const std::string& path, const std::string& extension = "");

    /// The whole file of the resource as bytes; throws qv::Error when missing or unreadable.
    static std::vector<uint8_t> LoadBytes(const std::string& path);
};

}  // namespace qv
