/*
 * Turns text into quads over a shared alpha atlas. Layout measures and breaks the lines, then
 * places each glyph; both passes go through GlyphOf, which finds a face, rasterises the glyph once
 * per code point and size, and packs it on a shelf. When no room is left the atlas doubles in
 * height or, at its largest, is emptied. Either step bumps the generation, which tells Layout that
 * quads it has already made point at the wrong texels.
 */
#include "platform/desktop/TextAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "platform/desktop/FontLookup.h"
#include "platform/desktop/MediaLibraries.h"

namespace qv::desktop {
namespace {

// Code points in these ranges may start a new line without a space before them.
bool IsWide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

}  // namespace

TextAtlas::TextAtlas() : pixels_(static_cast<size_t>(kWidth) * kFirstHeight, 0) {
    std::string why;
    ttf_ = Ttf(why);
    if (!ttf_) throw Error("SDL2_ttf does not open: " + why);
    if (!ttf_->TTF_WasInit() && ttf_->TTF_Init() != 0)
        throw Error(std::string("SDL2_ttf does not start: ") + TTF_GetError());
    std::vector<FontFile> files;
    if (const char* extra = std::getenv("QUORVEL_FONTS")) {
        std::string list = extra;
        // Empty entries are skipped: "a::b" gives a and b. At the last entry `end` is the list's
        // size, so `start` passes it and the loop ends.
        for (size_t start = 0; start <= list.size();) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) files.push_back({list.substr(start, end - start), 0});
            start = end + 1;
        }
    }
    for (FontFile& f : ChainFaces()) files.push_back(std::move(f));
    // The first face that opens is opened now; the fallbacks when a code point first needs them
    // (a face of Chinese holds a megabyte of tables that a game in English never reads).
    bool opened = false;
    for (const FontFile& file : files) {
        // Kept in the list even when not opened, since the order of faces_ is the order of
        // fallback.
        faces_.push_back(Face{file.path, file.index, nullptr, 0, false});
        if (!opened) opened = Open(faces_.back(), 16);
    }
    if (!opened) throw Error("no font opens: install fonts-dejavu-core and fonts-wqy-microhei");
}

// Sets `tried` before the attempt, so that FontOf does not open, and log, a bad file again for
// every glyph.
bool TextAtlas::Open(Face& f, int size) {
    f.tried = true;
    f.font = ttf_->TTF_OpenFontIndex(f.path.c_str(), size, f.index);
    if (!f.font) {
        Log("Font " + f.path + " does not open (" + TTF_GetError() + "); text falls back to the other faces");
        return false;
    }
    f.size = size;
    return true;
}

// A moved-from atlas has an empty faces_, so each font is closed once, by the atlas that ended up
// with it.
TextAtlas::~TextAtlas() {
    for (Face& f : faces_) {
        if (f.font) ttf_->TTF_CloseFont(f.font);
    }
}

TTF_Font* TextAtlas::FontOf(size_t face, int size) {
    // One open face resized on demand, not one per size: a label growing in an animation asks
    // for dozens of sizes, and every open face holds its own tables.
    Face& f = faces_[face];
    if (!f.font && !f.tried) Open(f, size);
    // The size is recorded only when the change succeeded. Otherwise the next line answers null,
    // so a caller never gets a font set to another size.
    if (f.font && f.size != size && ttf_->TTF_SetFontSize(f.font, size) == 0) f.size = size;
    return f.font && f.size == size ? f.font : nullptr;
}

// Taken from the first face alone, so a line's height does not depend on which fallbacks its
// glyphs use. The descent is negated because SDL2_ttf gives it as a negative number.
const TextAtlas::Metrics& TextAtlas::MetricsOf(int size) {
    Metrics& m = metrics_[size];
    if (!m.valid) {
        if (TTF_Font* font = FontOf(0, size)) {
            m = {static_cast<float>(ttf_->TTF_FontLineSkip(font)),
                 static_cast<float>(ttf_->TTF_FontAscent(font)),
                 static_cast<float>(-ttf_->TTF_FontDescent(font)), true};
        }
    }
    return m;
}

// The first face in the chain that has the code point wins. Asking may open a fallback or resize a
// face.
int TextAtlas::FaceFor(uint32_t cp, int size) {
    for (size_t i = 0; i < faces_.size(); ++i) {
        TTF_Font* font = FontOf(i, size);
        if (font && ttf_->TTF_GlyphIsProvided32(font, cp)) return static_cast<int>(i);
    }
    return -1;
}

// Fills a shelf from left to right with one free texel between glyphs. With shelfX_ at 1000, a
// glyph 30 wide needs 1031 texels and starts the next shelf, below the tallest glyph of this one.
// If height is short the new shelf is kept, so the retry after Grow lands on it.
bool TextAtlas::Pack(int w, int h, int& x, int& y) {
    if (shelfX_ + w + 1 > kWidth) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > height_ || w + 2 > kWidth) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// Destroys every cached Glyph, so a reference from GlyphOf must not be held across a later GlyphOf
// call. The metrics stay, as they do not depend on the pixels.
void TextAtlas::Reset() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    dirty_ = true;
    dirtyFirst_ = 0;
    dirtyLast_ = height_;
    ++generation_;
}

bool TextAtlas::Grow() {
    if (height_ >= kMaxHeight) return false;
    // New rows below the old ones: every glyph keeps its pixels, only the texture's height (so
    // every texture coordinate) changes.
    height_ *= 2;
    pixels_.resize(static_cast<size_t>(kWidth) * static_cast<size_t>(height_), 0);
    dirty_ = true;
    dirtyFirst_ = 0;
    dirtyLast_ = height_;
    ++generation_;
    return true;
}

// Failures are cached too: a missing or undrawable glyph is stored with w = 0, which keeps its
// advance but makes no quad.
const TextAtlas::Glyph& TextAtlas::GlyphOf(uint32_t cp, int size) {
    const auto key = std::make_pair(cp, size);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    const int face = FaceFor(cp, size);
    if (face < 0) {
        g.missing = true;
        g.advance = size / 2;
        return glyphs_[key] = g;
    }
    TTF_Font* font = FontOf(static_cast<size_t>(face), size);
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    ttf_->TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &g.advance);
    g.top = ttf_->TTF_FontAscent(font);
    // No ink to draw, so only the advance is kept and no atlas space is used.
    if (cp == ' ' || cp == '\t' || maxx <= minx) return glyphs_[key] = g;
    SDL_Surface* s = ttf_->TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return glyphs_[key] = g;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return glyphs_[key] = g;
    // Full: a taller atlas, or at the largest a new one; glyphs of this frame are rasterised
    // again as they come.
    bool placed = Pack(rgba->w, rgba->h, g.x, g.y);
    while (!placed && Grow()) placed = Pack(rgba->w, rgba->h, g.x, g.y);
    if (!placed) {
        Reset();
        Pack(rgba->w, rgba->h, g.x, g.y);
    }
    g.w = rgba->w;
    g.h = rgba->h;
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are stepped by pitch, which may be more than four bytes times the width. Only
        // alpha, byte 3 of each RGBA32 texel, is copied.
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
        uint8_t* dst = &pixels_[static_cast<size_t>(g.y + row) * kWidth + static_cast<size_t>(g.x)];
        for (int col = 0; col < rgba->w; ++col) dst[col] = src[col * 4 + 3];
    }
    SDL_FreeSurface(rgba);
    dirty_ = true;
    // Widens the range until the next ClearDirty, whose first = height and last = 0 make an empty
    // range for min and max to start from.
    dirtyFirst_ = std::min(dirtyFirst_, g.y);
    dirtyLast_ = std::max(dirtyLast_, g.y + g.h);
    return glyphs_[key] = g;
}

std::vector<std::string> TextAtlas::FacesOf(std::string_view text) {
    std::vector<std::string> out;
    for (const char32_t cp : utf8::Decode(text)) {
        const int face = FaceFor(cp, 16);
        out.push_back(face < 0 ? std::string() : faces_[static_cast<size_t>(face)].path);
    }
    return out;
}

TextRun TextAtlas::Layout(std::string_view text, float pixels, const ScreenRect& rect, TextAnchor anchor,
                          bool mayRetry) {
    TextRun run;
    const int size = std::clamp(static_cast<int>(std::lround(pixels)), 4, kMaxPixels);
    const Metrics& metrics = MetricsOf(size);
    if (!metrics.valid) return run;
    const float lineSkip = metrics.lineSkip;
    const float ascent = metrics.ascent;
    const float width = rect.Size().x;

    // Break into lines of code points, each with its width.
    struct Line {
        std::vector<uint32_t> cps;
        float width = 0;
    };
    std::vector<Line> lines(1);
    for (const char32_t cp : utf8::Decode(text)) {
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        const float adv = static_cast<float>(GlyphOf(cp, size).advance);
        Line& line = lines.back();
        // The first code point of a line is taken however wide it is, so a narrow rectangle still
        // moves on. A space may hang over the edge, and a width of 0 or less turns wrapping off.
        if (width > 0 && !line.cps.empty() && line.width + adv > width + 0.5f && cp != ' ') {
            Line next;
            auto space = std::find(line.cps.rbegin(), line.cps.rend(), uint32_t{' '});
            if (!IsWide(cp) && space != line.cps.rend()) {
                // For "hello wor" before "l", the line keeps "hello", the space is dropped and
                // "wor" moves down. Without a space, or before a wide code point, `next` stays
                // empty and starts with `cp`.
                const auto cut = space.base();  // just after the space
                next.cps.assign(cut, line.cps.end());
                line.cps.erase(cut - 1, line.cps.end());
            }
            auto measure = [&](Line& l) {
                l.width = 0;
                for (uint32_t c : l.cps) l.width += static_cast<float>(GlyphOf(c, size).advance);
            };
            measure(line);
            measure(next);
            // May move the lines in memory, so `line` is dead from here and lines.back() is used
            // below.
            lines.push_back(std::move(next));
        }
        lines.back().cps.push_back(cp);
        lines.back().width += adv;
    }

    const float total = lineSkip * static_cast<float>(lines.size());
    const int row = static_cast<int>(anchor) / 3;  // 0 upper, 1 middle, 2 lower
    const int col = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
    // Y grows upwards. For a middle anchor with centre 100 and two lines of 20, the top is 120 and
    // the text ends at 80.
    float top = row == 0 ? rect.max.y : row == 1 ? rect.Center().y + total * 0.5f : rect.min.y + total;
    // Read after the breaking pass, which uses only advances; growth or a reset there harms no
    // quad.
    const int generation = generation_;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        float pen = col == 0   ? rect.min.x
                    : col == 1 ? rect.Center().x - line.width * 0.5f
                               : rect.max.x - line.width;
        pen = std::round(pen);
        const float baseline = std::round(top - ascent - lineSkip * static_cast<float>(i));
        for (uint32_t cp : line.cps) {
            const Glyph& g = GlyphOf(cp, size);
            if (g.missing) ++run.missing;
            if (g.w > 0) {
                GlyphQuad q;
                q.min = {pen, baseline + static_cast<float>(g.top - g.h)};
                q.max = {pen + static_cast<float>(g.w), baseline + static_cast<float>(g.top)};
                const float su = 1.0f / kWidth, sv = 1.0f / static_cast<float>(height_);
                // Atlas rows run downwards and the screen upwards, so the quad's lower edge takes
                // the glyph's last row.
                q.uvMin = {static_cast<float>(g.x) * su, static_cast<float>(g.y + g.h) * sv};
                q.uvMax = {static_cast<float>(g.x + g.w) * su, static_cast<float>(g.y) * sv};
                run.quads.push_back(q);
            }
            pen += static_cast<float>(g.advance);
        }
        run.end = {pen, baseline};
    }
    run.ascent = ascent;
    run.descent = metrics.descent;
    // The atlas filled up midway: lay out once more on the fresh atlas. A text too big for even
    // a fresh atlas keeps what the second pass gave (some glyphs wrong) rather than loop.
    if (generation != generation_ && mayRetry) return Layout(text, pixels, rect, anchor, false);
    return run;
}

}  // namespace qv::desktop
