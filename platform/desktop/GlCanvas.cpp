// The interface part of GlRenderer: canvas images and texts, legacy screen texts and 3D text
// labels, batched into as few draws as their textures allow, in the description's order.
#include <algorithm>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/GlRenderer.h"

namespace qv::desktop {

void GlRenderer::UseCanvasTexture(GLuint texture) {
    if (texture == canvasTexture_) return;
    FlushCanvas();
    canvasTexture_ = texture;
}

void GlRenderer::FlushCanvas() {
    if (canvasVertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, canvasTexture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(canvasVertices_.size() * sizeof(CanvasVertex)),
                 canvasVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(canvasVertices_.size()));
    ++drawCalls_;
    canvasVertices_.clear();
}

void GlRenderer::Quad(ScreenRect r, Vec2 t0, Vec2 t1, Color c, float mode) {
    const CanvasVertex a{r.min.x, r.min.y, t0.x, t0.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex b{r.max.x, r.min.y, t1.x, t0.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex d{r.max.x, r.max.y, t1.x, t1.y, c.r, c.g, c.b, c.a, mode};
    const CanvasVertex e{r.min.x, r.max.y, t0.x, t1.y, c.r, c.g, c.b, c.a, mode};
    canvasVertices_.insert(canvasVertices_.end(), {a, b, d, a, d, e});
}

void GlRenderer::RoundedPanel(ScreenRect r, Color c, float radius, bool raised) {
    const Vec2 half = (r.max - r.min) * 0.5f;
    radius = std::min({radius, half.x, half.y});
    auto shape = [&](ScreenRect at, Vec2 h, Color colour, float mode, float softness) {
        const Vec2 c0 = (at.min + at.max) * 0.5f;
        const Vec2 lo = at.min - c0, hi = at.max - c0;
        CanvasVertex v[4] = {{at.min.x, at.min.y, lo.x, lo.y, colour.r, colour.g, colour.b, colour.a, mode},
                             {at.max.x, at.min.y, hi.x, lo.y, colour.r, colour.g, colour.b, colour.a, mode},
                             {at.max.x, at.max.y, hi.x, hi.y, colour.r, colour.g, colour.b, colour.a, mode},
                             {at.min.x, at.max.y, lo.x, hi.y, colour.r, colour.g, colour.b, colour.a, mode}};
        for (CanvasVertex& x : v) {
            x.halfW = h.x;
            x.halfH = h.y;
            x.radius = radius;
            x.softness = softness;
        }
        canvasVertices_.insert(canvasVertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    };
    // The shadow falls a little below, as from a light above the screen; a raised button's
    // shadow is deeper than a panel's.
    const float soft = std::max(3.0f, radius * (raised ? 0.7f : 0.9f));
    const Vec2 drop{0, -std::max(2.0f, half.y * (raised ? 0.12f : 0.05f))};
    const Vec2 grow{soft * 2, soft * 2};
    shape({r.min + drop - grow, r.max + drop + grow}, half, Color{0, 0, 0, c.a * (raised ? 0.4f : 0.3f)}, 3,
          soft);
    shape(r, half, c, 2, 0);
}

void GlRenderer::DrawFade() {
    if (frame_.fade <= 0) return;
    UseCanvasTexture(whiteTexture_);
    Quad({{0, 0}, screen_}, {0, 0}, {1, 1}, Color{0, 0, 0, std::min(frame_.fade, 1.0f)}, 0);
}

void GlRenderer::AddText(const std::string& text, float pixels, const ScreenRect& rect, TextAnchor anchor,
                         Color color) {
    if (text.empty() || color.a <= 0) return;
    const TextRun run = atlas_.Layout(text, pixels, rect, anchor);
    if (atlas_.Dirty()) {
        // New glyphs: the atlas texture must hold them before the quads that use it are drawn.
        FlushCanvas();
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Only the rows that changed: a label growing in an animation adds glyphs every frame.
        const int first = atlas_.DirtyFirstRow(), last = atlas_.DirtyLastRow();
        if (last > first) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, TextAtlas::kSize, last - first, GL_RED,
                            GL_UNSIGNED_BYTE,
                            atlas_.Pixels().data() + static_cast<size_t>(first) * TextAtlas::kSize);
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

    static const Vec2 kOutlineDirs[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const CanvasItem& item : frame_.canvas) {
        if (item.color.a <= 0) continue;
        if (item.kind == CanvasItem::Kind::Image) {
            GLuint tex = item.picture.empty() ? 0 : PictureTexture(item.picture);
            UseCanvasTexture(tex ? tex : whiteTexture_);
            // The skin: a plain rectangle smaller than the screen is a rounded panel with a
            // shadow, a button (it takes the pointer) raised above it; a full-screen one is a
            // dimming layer and stays square.
            const Vec2 size = item.rect.max - item.rect.min;
            const bool fullScreen = size.x >= screen_.x * 0.98f && size.y >= screen_.y * 0.98f;
            if (!tex && !fullScreen && !item.outline && size.x >= 8 && size.y >= 8) {
                const float scale = std::max(screen_.y / 720.0f, 0.25f);
                RoundedPanel(item.rect, item.color, (item.raycastTarget ? 12.0f : 16.0f) * scale,
                             item.raycastTarget);
                continue;
            }
            if (item.outline) {
                for (const Vec2& d : kOutlineDirs) {
                    const Vec2 o{item.outlineOffset.x * d.x, item.outlineOffset.y * d.y};
                    Quad({item.rect.min + o, item.rect.max + o}, {0, 0}, {1, 1}, item.outlineColor, 0);
                }
            }
            Quad(item.rect, {0, 0}, {1, 1}, item.color, 0);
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
        }
    }
    DrawFade();
    FlushCanvas();
    glDisable(GL_BLEND);
}

}  // namespace qv::desktop
