// The interface part of GlRenderer: canvas images and texts, legacy screen texts and 3D text
// labels, batched into as few draws as their textures allow, in the description's order.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/GlRenderer.h"

namespace qv::desktop {

// A batch carries a single texture, so quads gathered under the old one are drawn before the
// switch.
void GlRenderer::UseCanvasTexture(GLuint texture) {
    if (texture == canvasTexture_) return;
    FlushCanvas();
    canvasTexture_ = texture;
}

// Draws the gathered quads and empties the batch. The program, vertex array and buffer bound by
// DrawCanvas must still be current.
void GlRenderer::FlushCanvas() {
    if (canvasVertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, canvasTexture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasVertices_.size() * sizeof(CanvasVertex)),
                 canvasVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(canvasVertices_.size()));
    ++drawCalls_;
    canvasVertices_.clear();
}

// Two triangles, a b d and a d e, with r.min taking t0 and r.max taking t1. Callers pass mode 1
// for glyphs from the one-channel atlas and 0 for pictures.
void GlRenderer::Quad(ScreenRect r, Vec2 t0, Vec2 t1, Color c, float mode) {
    const CanvasVertex a{r.min.x, r.min.y, t0.x, t0.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex b{r.max.x, r.min.y, t1.x, t0.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex d{r.max.x, r.max.y, t1.x, t1.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex e{r.min.x, r.max.y, t0.x, t1.y, c.r, c.g, c.b, c.a, mode};
    canvasVertices_.insert(canvasVertices_.end(), {a, b, d, a, d, e});
}

void GlRenderer::RoundedShape(ScreenRect at, Vec2 half, float radius, Color c, float mode, float width) {
    const Vec2 centre = (at.min + at.max) * 0.5f;
    const Vec2 lo = at.min - centre, hi = at.max - centre;
    CanvasVertex v[4] = {{at.min.x, at.min.y, lo.x, lo.y, c.r, c.g, c.b, c.a, mode},
                         {at.max.x, at.min.y, hi.x, lo.y, c.r, c.g, c.b, c.a, mode},
                         {at.max.x, at.max.y, hi.x, hi.y, c.r, c.g, c.b, c.a, mode},
                         {at.min.x, at.max.y, lo.x, hi.y, c.r, c.g, c.b, c.a, mode}};
    for (CanvasVertex& x : v) {
        x.halfW = half.x;
        x.halfH = half.y;
        x.radius = radius;
        x.softness = width;
    }
    canvasVertices_.insert(canvasVertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void GlRenderer::RoundedPanel(ScreenRect r, Color c, float radius, float lift) {
    const Vec2 half = (r.max - r.min) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    // The shadow falls a little below, as from a light above the screen; a raised button's
    // shadow is deeper than a panel's, and shrinks towards it as the button is pushed in.
    const bool raised = lift > 0;
    const float soft =
        raised ? std::max(1 + 2 * lift, radius * (0.3f + 0.4f * lift)) : std::max(3.0f, radius * 0.9f);
    const Vec2 drop{0, raised ? -std::max(1.0f, half.y * 0.12f * lift) : -std::max(2.0f, half.y * 0.05f)};
    const Vec2 grow{soft * 2, soft * 2};
    RoundedShape({r.min + drop - grow, r.max + drop + grow}, half, radius,
                 Color{0, 0, 0, c.a * (raised ? 0.25f + 0.15f * lift : 0.3f)}, 3, soft);
    RoundedShape(r, half, radius, c, 2, 0);
}

void GlRenderer::FocusRing(ScreenRect r, float radius, float scale, float alpha) {
    // A bright ring between two dark ones: it reads on a light background and on a dark one.
    const float gap = std::max(2.0f, 3 * scale), width = std::max(2.0f, 3 * scale),
                halo = std::max(1.0f, 1.5f * scale);
    auto ring = [&](float inset, float w, Color c) {
        const Vec2 out{inset, inset}, margin{inset + w + 2, inset + w + 2};
        const Vec2 half = (r.max - r.min) * 0.5f + out;
        RoundedShape({r.min - margin, r.max + margin}, half, radius + inset, c, 4, w);
    };
    ring(gap - halo, width + 2 * halo, Color{0.05f, 0.04f, 0.1f, 0.8f * alpha});
    ring(gap, width, Color{1.0f, 0.86f, 0.35f, alpha});
}

namespace {

const Vec2 kOutlineDirs[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

Color Mix(Color c, float r, float g, float b, float t) {
    return {c.r + (r - c.r) * t, c.g + (g - c.g) * t, c.b + (b - c.b) * t, c.a};
}

/// A button's colour in its state: lighter under the pointer or the focus, darker held down,
/// grey and faded when it cannot be used.
Color LookColour(Color c, ButtonLook look) {
    switch (look) {
        case ButtonLook::Hover:
            return Mix(c, 1, 1, 1, 0.2f);
        case ButtonLook::Focused:
            return Mix(c, 1, 1, 1, 0.12f);
        case ButtonLook::Pressed:
            return Mix(c, 0, 0, 0, 0.25f);
        case ButtonLook::Disabled: {
            const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            Color g = Mix(c, grey, grey, grey, 0.85f);
            g.a *= 0.6f;
            return g;
        }
        default:
            return c;
    }
}

}  // namespace

float RasterPixels(float pixels) {
    constexpr float kExactUpTo = 40, kStepsPerOctave = 8;
    if (!(pixels > kExactUpTo)) return pixels;
    // Sizes that land on a step (within a rounding error) keep it rather than the next one.
    const float step = std::ceil(std::log2(pixels / kExactUpTo) * kStepsPerOctave - 1e-3f);
    const float size = kExactUpTo * std::exp2(step / kStepsPerOctave);
    return std::max(pixels, std::min(size, static_cast<float>(TextAtlas::kMaxPixels)));
}

void GlRenderer::DrawCanvasImage(const CanvasItem& item) {
    GLuint tex = item.picture.empty() ? 0 : PictureTexture(item.picture);
    UseCanvasTexture(tex ? tex : whiteTexture_);
    const Vec2 size = item.rect.max - item.rect.min;
    // A full-screen rectangle is a dimming layer (or a tap-anywhere catcher): square, and its
    // look never changes, or the whole screen would flash under the pointer.
    const bool fullScreen = size.x >= screen_.x * 0.98f && size.y >= screen_.y * 0.98f;
    const ButtonLook look = fullScreen ? ButtonLook::None : item.look;
    const Color colour = LookColour(item.color, look);
    // The skin's sizes follow the interface's own: the reference canvas fitted into the window.
    const float scale = std::max(std::min(screen_.x / 1280.0f, screen_.y / 720.0f), 0.25f);
    // A held button sinks into its shadow; its label stays where it was.
    const bool pressed = look == ButtonLook::Pressed;
    const Vec2 sink{0, pressed ? -std::max(1.0f, 2 * scale) : 0.0f};
    const ScreenRect at{item.rect.min + sink, item.rect.max + sink};
    const bool button = item.raycastTarget || look != ButtonLook::None;
    const float radius = std::min({(button ? 12.0f : 16.0f) * scale, size.x * 0.5f, size.y * 0.5f});
    // The skin: a plain rectangle smaller than the screen is a rounded panel with a shadow, a
    // button (it takes the pointer) raised above it.
    if (!tex && !fullScreen && !item.outline && size.x >= 8 && size.y >= 8) {
        RoundedPanel(at, colour, radius, button ? (pressed ? 0.3f : 1.0f) : 0.0f);
    } else {
        if (item.outline) {
            for (const Vec2& d : kOutlineDirs) {
                const Vec2 o{item.outlineOffset.x * d.x, item.outlineOffset.y * d.y};
                Quad({at.min + o, at.max + o}, {0, 0}, {1, 1}, item.outlineColor, 0);
            }
        }
        Quad(at, {0, 0}, {1, 1}, colour, 0);
    }
    if (look == ButtonLook::Focused) {
        UseCanvasTexture(whiteTexture_);
        FocusRing(at, tex ? 2 * scale : radius, scale, std::min(1.0f, item.color.a * 2));
    }
}

void GlRenderer::DrawCaret(const CanvasItem& item) {
    // Half a second on, half off, by the picture's frame count (the simulation never reads it).
    if ((frame_.frame / 30) % 2 != 0) return;
    const TextRun run = LayoutText(item.text, item.fontPixels, item.rect, item.alignment);
    const float w = std::max(2.0f, item.fontPixels * 0.08f);
    const float x = item.text.empty() ? std::round(run.end.x - w * 0.5f) : run.end.x + w * 0.5f;
    UseCanvasTexture(whiteTexture_);
    Quad({{x, run.end.y - run.descent * 0.6f}, {x + w, run.end.y + run.ascent * 0.85f}}, {0, 0}, {1, 1},
         item.color, 0);
}

void GlRenderer::DrawFade() {
    if (frame_.fade <= 0) return;
    UseCanvasTexture(whiteTexture_);
    Quad({{0, 0}, screen_}, {0, 0}, {1, 1}, Color{0, 0, 0, std::min(frame_.fade, 1.0f)}, 0);
}

TextRun GlRenderer::LayoutText(std::string_view text, float pixels, const ScreenRect& rect,
                               TextAnchor anchor) {
    // Laid out at the rasterised size in a rectangle scaled to match, then scaled back.
    const float raster = RasterPixels(pixels);
    const float k = raster == pixels ? 1.0f : raster / pixels;
    TextRun run = atlas_.Layout(text, raster, {rect.min * k, rect.max * k}, anchor);
    if (k == 1) return run;
    for (GlyphQuad& q : run.quads) {
        q.min = q.min / k;
        q.max = q.max / k;
    }
    run.end = run.end / k;
    run.ascent /= k;
    run.descent /= k;
    return run;
}

void GlRenderer::AddText(const std::string& text, float pixels, const ScreenRect& rect, TextAnchor anchor,
                         Color color) {
    if (text.empty() || color.a <= 0) return;
    const TextRun run = LayoutText(text, pixels, rect, anchor);
    if (atlas_.Dirty()) {
        // New glyphs: the atlas texture must hold them before the quads that use it are drawn.
        FlushCanvas();
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const int first = atlas_.DirtyFirstRow(), last = atlas_.DirtyLastRow();
        if (atlas_.Height() != atlasHeight_) {
            // The atlas grew: the texture takes its new size, every row.
            atlasHeight_ = atlas_.Height();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TextAtlas::kWidth, atlasHeight_, 0, GL_RED,
                         GL_UNSIGNED_BYTE, atlas_.Pixels().data());
        } else if (last > first) {
            // Only the rows that changed: a label growing in an animation adds glyphs every frame.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, TextAtlas::kWidth, last - first, GL_RED,
                            GL_UNSIGNED_BYTE,
                            atlas_.Pixels().data() + static_cast<size_t>(first) * TextAtlas::kWidth);
        }
        atlas_.ClearDirty();
    }
    UseCanvasTexture(atlasTexture_);
    for (const GlyphQuad& q : run.quads) Quad({q.min, q.max}, q.uvMin, q.uvMax, color, 1);
}

void GlRenderer::DrawCanvas(const float* vp) {
    glUseProgram(canvasProgram_.Id());
    glUniform2f(canvasProgram_.Uniform("uScreen"), screen_.x, screen_.y);
    glUniform1i(canvasProgram_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(canvasVao_);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
    canvasTexture_ = 0;

    // 3D text labels first: they belong to the scene, under the interface.
    const glm::mat4 m = glm::make_mat4(vp);
    const float tanHalf = std::tan(glm::radians(frame_.camera.fieldOfView) * 0.5f);
    for (const WorldText& w : frame_.worldTexts) {
        const glm::vec4 clip = m * glm::vec4(w.position.x, w.position.y, w.position.z, 1);
        if (clip.w <= 0) continue;
        const Vec2 at{(clip.x / clip.w * 0.5f + 0.5f) * screen_.x,
                      (clip.y / clip.w * 0.5f + 0.5f) * screen_.y};
        const float pixels = w.worldHeight / (clip.w * tanHalf) * screen_.y * 0.5f;
        if (pixels < 3) continue;
        AddText(w.text, pixels, {{at.x - screen_.x, at.y - pixels}, {at.x + screen_.x, at.y + pixels}},
                TextAnchor::MiddleCenter, w.color);
    }

    for (const CanvasItem& item : frame_.canvas) {
        if (item.color.a <= 0) continue;
        if (item.kind == CanvasItem::Kind::Image) {
            DrawCanvasImage(item);
        } else {
            if (item.outline) {
                for (const Vec2& d : kOutlineDirs) {
                    const Vec2 o{item.outlineOffset.x * d.x, item.outlineOffset.y * d.y};
                    AddText(item.text, item.fontPixels, {item.rect.min + o, item.rect.max + o},
                            item.alignment, item.outlineColor);
                }
            }
            // Display lettering (titles, headings) stands on a soft drop shadow.
            if (item.fontPixels >= 40 && !item.outline) {
                const Vec2 o{item.fontPixels * 0.04f, -item.fontPixels * 0.06f};
                AddText(item.text, item.fontPixels, {item.rect.min + o, item.rect.max + o}, item.alignment,
                        Color{0.05f, 0.04f, 0.1f, item.color.a * 0.55f});
            }
            AddText(item.text, item.fontPixels, item.rect, item.alignment, item.color);
            if (item.caret) DrawCaret(item);
        }
    }
    DrawFade();
    FlushCanvas();
    glDisable(GL_BLEND);
}

}  // namespace qv::desktop
