#pragma once
/// Text for the desktop renderer: glyphs rasterised by SDL2_ttf into one alpha atlas, found
/// through a fallback chain of faces (DejaVu Sans for Latin, then WenQuanYi Micro Hei for
/// Simplified and Traditional Chinese), and laid out into quads inside a rectangle. CPU only:
/// the GL renderer uploads `Pixels()` when `Dirty()`, so tests lay out text without a GPU.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

typedef struct _TTF_Font TTF_Font;

namespace qv::desktop {

struct TtfLibrary;

/// One glyph to draw: screen rectangle (pixels, origin bottom-left) and atlas texture coordinates.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
};

struct TextRun {
    std::vector<GlyphQuad> quads;
    int missing = 0;                ///< code points no face of the chain has (drawn as nothing)
    Vec2 end;                       ///< the pen after the last code point, on its line's baseline
    float ascent = 0, descent = 0;  ///< of the primary face at this size, pixels (descent > 0)
};

class TextAtlas {
  public:
    /// Glyphs are packed in shelves across a fixed width; the height starts small and doubles
    /// as they fill it, up to the largest, where a full atlas is cleared and refilled.
    static constexpr int kWidth = 1024;
    static constexpr int kFirstHeight = 256, kMaxHeight = 4096;
    /// Text is rasterised at 4 to this many pixels; larger sizes are drawn at this one.
    static constexpr int kMaxPixels = 256;

    /// Opens the faces of the chain (the paths in QUORVEL_FONTS, colon-separated, come first).
    /// Throws qv::Error when SDL2_ttf cannot start or no face opens at all.
    TextAtlas();
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;
    /// Made on one thread and handed to the renderer on another; the faces go with it.
    TextAtlas(TextAtlas&&) noexcept = default;

    /// Lays `text` (UTF-8; "\n" breaks lines; long lines wrap at a space, or anywhere in Chinese)
    /// out in `rect` at `pixels` line size, aligned as `anchor` says.
    TextRun Layout(std::string_view text, float pixels, const ScreenRect& rect, TextAnchor anchor) {
        return Layout(text, pixels, rect, anchor, true);
    }

    /// The face file each code point of `text` resolves to ("" for none), for diagnostics.
    std::vector<std::string> FacesOf(std::string_view text);

    /// `kWidth` by `Height()` coverage bytes, row by row.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    int Height() const { return height_; }
    bool Dirty() const { return dirty_; }
    /// The rows [first, last) that changed since ClearDirty (the whole atlas after a reset).
    int DirtyFirstRow() const { return dirtyFirst_; }
    int DirtyLastRow() const { return dirtyLast_; }
    void ClearDirty() {
        dirty_ = false;
        dirtyFirst_ = height_;
        dirtyLast_ = 0;
    }
    /// Bumped when the atlas grew or was full and was cleared (quads laid out before are stale).
    int Generation() const { return generation_; }

  private:
    struct Face {
        std::string path;
        long index = 0;
        TTF_Font* font = nullptr;  ///< one open face, set to each size as it is needed
        int size = 0;
        bool tried = false;  ///< opening was tried (a face that does not open stays closed)
    };
    /// Opens `f` at `size`; logs and answers false when it does not open.
    bool Open(Face& f, int size);
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  ///< atlas pixels
        int advance = 0;
        int top = 0;  ///< pixels from the baseline up to the bitmap's top
        bool missing = false;
    };
    TextRun Layout(std::string_view text, float pixels, const ScreenRect& rect, TextAnchor anchor,
                   bool mayRetry);
    struct Metrics {
        float lineSkip = 0, ascent = 0, descent = 0;
        bool valid = false;
    };
    TTF_Font* FontOf(size_t face, int size);
    const Metrics& MetricsOf(int size);
    int FaceFor(uint32_t cp, int size);
    const Glyph& GlyphOf(uint32_t cp, int size);
    bool Pack(int w, int h, int& x, int& y);
    bool Grow();
    void Reset();

    const TtfLibrary* ttf_ = nullptr;  ///< SDL2_ttf's functions
    std::vector<Face> faces_;
    std::map<std::pair<uint32_t, int>, Glyph> glyphs_;
    std::map<int, Metrics> metrics_;  ///< of the first face, by size
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool dirty_ = true;
    int height_ = kFirstHeight;
    int dirtyFirst_ = 0, dirtyLast_ = kFirstHeight;
    int generation_ = 0;
};

}  // namespace qv::desktop
