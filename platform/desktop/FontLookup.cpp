/*
 * Turns a family name and language tag into a font file and face index by asking fontconfig. Both
 * public lookups load a configuration, run the same match against it and let it go on return. The
 * chain lookup walks a fixed table in order, logs families that are missing and drops faces it
 * already holds. A failed lookup gives an empty result rather than an exception.
 */
#include "platform/desktop/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "engine/Log.h"

namespace qv::desktop {
namespace {

struct Wanted {
    const char* family;
    const char* lang;
    const char* package;
};
// Row order is the order of the returned faces. Rows of one family stay adjacent, because the
// missing-family log compares only with the last family reported.
constexpr Wanted kChain[] = {
    {"DejaVu Sans", "en", "fonts-dejavu-core"},
    {"WenQuanYi Micro Hei", "zh-cn", "fonts-wqy-microhei"},
    {"WenQuanYi Micro Hei", "zh-tw", "fonts-wqy-microhei"},
};

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A font may carry several family names, for instance one per language, so each index is tried
// until fontconfig has no more.
bool HasFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    }
    return false;
}

std::optional<FontFile> Match(FcConfig* config, const std::string& family, const std::string& lang) {
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern font(FcFontMatch(config, pattern.get(), &result), FcPatternDestroy);
    FcChar8* file = nullptr;
    // FcFontMatch returns the nearest font it has, even from another family, so the family is
    // checked again here.
    if (!font || result != FcResultMatch || !HasFamily(font.get(), family) ||
        FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    // Stays 0 when the pattern holds no index.
    int index = 0;
    FcPatternGetInteger(font.get(), FC_INDEX, 0, &index);
    // The path is copied into the result here, since `file` points into `font`, which is freed on
    // return.
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace

std::optional<FontFile> FindFont(const std::string& family, const std::string& lang) {
    // A configuration of our own, destroyed after the lookup: fontconfig's default one would
    // stay for the process's life.
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config) return std::nullopt;
    return Match(config.get(), family, lang);
}

std::vector<FontFile> ChainFaces() {
    std::vector<FontFile> faces;
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config) {
        Log("Fontconfig does not start; text has only the faces of QUORVEL_FONTS");
        return faces;
    }
    std::string reported;
    for (const Wanted& w : kChain) {
        const std::optional<FontFile> found = Match(config.get(), w.family, w.lang);
        if (!found) {
            if (reported != w.family)
                Log(std::string("Font family ") + w.family + " is not installed (Debian package " +
                    w.package + "); text falls back to the other faces");
            reported = w.family;
            continue;
        }
        // The two Chinese rows can resolve to the same file and index; the second is then skipped.
        const bool known = std::any_of(faces.begin(), faces.end(), [&](const FontFile& f) {
            return f.path == found->path && f.index == found->index;
        });
        if (!known) faces.push_back(*found);
    }
    return faces;
}

}  // namespace qv::desktop
