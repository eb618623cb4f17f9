#pragma once
/// The font files of the text chain, found through fontconfig by family and language, so the
/// game follows wherever the system keeps its fonts (never a path written into the program).
#include <optional>
#include <string>
#include <vector>

namespace qv::desktop {

struct FontFile {
    std::string path;
    long index = 0;  ///< the face within a collection (.ttc)
};

/// The file of `family` that fontconfig picks for `lang` (a tag such as "en" or "zh-tw"), or
/// nothing when the system has no face of that family: fontconfig's stand-in of another family
/// does not count.
std::optional<FontFile> FindFont(const std::string& family, const std::string& lang);

/// The chain's faces in order: DejaVu Sans for Latin, then WenQuanYi Micro Hei for Simplified
/// and for Traditional Chinese, each file and face once. A family the system lacks is left out
/// after a log line that names its Debian package.
std::vector<FontFile> ChainFaces();

}  // namespace qv::desktop
