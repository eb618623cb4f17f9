// The browser's side of the font lookup: the page packs the chain's fonts at the paths Debian
// installs them (app/web/CMakeLists.txt), so the lookup is a list of those that are there.
#include <filesystem>

#include "engine/Log.h"
#include "platform/desktop/FontLookup.h"

namespace qv::desktop {
namespace {

struct Packed {
    const char* family;
    const char* path;
};
constexpr Packed kPacked[] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
};

}  // namespace

std::optional<FontFile> FindFont(const std::string& family, const std::string&) {
    for (const Packed& p : kPacked) {
        std::error_code ec;
        if (family == p.family && std::filesystem::exists(p.path, ec)) return FontFile{p.path, 0};
    }
    return std::nullopt;
}

std::vector<FontFile> ChainFaces() {
    std::vector<FontFile> faces;
    for (const Packed& p : kPacked) {
        if (std::optional<FontFile> f = FindFont(p.family, "")) {
            faces.push_back(*f);
        } else {
            Log(std::string("Font family ") + p.family +
                " is not in the page; text falls back to the other faces");
        }
    }
    return faces;
}

}  // namespace qv::desktop
