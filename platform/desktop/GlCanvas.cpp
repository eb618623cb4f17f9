// The interface part of GlRenderer: canvas images and texts, legacy screen texts and 3D text
// labels, batched into as few draws as their textures allow, in the description's order.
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
        // The row range is half open: first 10 and last 14 upload four rows, read from 10 * kSize
        // bytes into the pixels.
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
    // Alpha gets its own factors so an opaque target stays opaque: a source alpha of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(canvasVao_);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
    // No texture has the name 0, so the first quad sets the texture whatever the last frame left
    // here.
    canvasTexture_ = 0;

    // 3D text labels first: they belong to the scene, under the interface.
    const glm::mat4 m = glm::make_mat4(vp);
    const float tanHalf = std::tan(glm::radians(frame_.camera.fieldOfView) * 0.5f);
    for (const WorldText& w : frame_.worldTexts) {
        const glm::vec4 clip = m * glm::vec4(w.position.x, w.position.y, w.position.z, 1);
        // A w of zero or less lies level with or behind the eye, where the division would fail or
        // mirror the label onto the screen.
        if (clip.w <= 0) continue;
        const Vec2 at{(clip.x / clip.w * 0.5f + 0.5f) * screen_.x,
                      (clip.y / clip.w * 0.5f + 0.5f) * screen_.y};
        // Height in pixels at that depth: 1 unit at w = 10, with a 60 degree view and 720 rows,
        // gives 1 / (10 * 0.577) * 360, about 62.
        const float pixels = w.worldHeight / (clip.w * tanHalf) * screen_.y * 0.5f;
        if (pixels < 3) continue;
        AddText(w.text, pixels, {{at.x - screen_.x, at.y - pixels}, {at.x + screen_.x, at.y + pixels}},
                TextAnchor::MiddleCenter, w.color);
    }

    static const Vec2 kOutlineDirs[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const CanvasItem& item : frame_.canvas) {
        if (item.color.a <= 0) continue;
        if (item.kind == CanvasItem::Kind::Image) {
            // Both an empty name and a picture that failed to load give 0 and fall back to the
            // white texture.
            GLuint tex = item.picture.empty() ? 0 : PictureTexture(item.picture);
            UseCanvasTexture(tex ? tex : whiteTexture_);
            // The four shifted copies come first so that the item itself covers their middle.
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
            AddText(item.text, item.fontPixels, item.rect, item.alignment, item.color);
        }
    }
    // The last batch has no texture switch after it to draw it.
    FlushCanvas();
    glDisable(GL_BLEND);
}

}  // namespace qv::desktop
