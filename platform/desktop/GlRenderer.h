#pragma once
/// The desktop's render backend: draws the latest frame description with OpenGL 3.3 core, kept
/// to what OpenGL ES 3.0 also has. Passes: the sun's shadow map (the casters' depth), the scene
/// into an off-screen picture (meshes instanced by shape and texture with their procedural
/// surfaces, the sky and its scenery, contact shadows, debug lines), edge smoothing of that
/// picture onto the window, then the interface canvas and 3D text labels over it. Needs a
/// current GL context.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "platform/FrontEnd.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/Primitives.h"
#include "platform/desktop/TextAtlas.h"

namespace qv::desktop {

/// Where a world point lands on a screen of `screen` pixels (origin bottom-left) seen by `camera`;
/// none when it is behind the camera.
std::optional<Vec2> ProjectToScreen(const CameraView& camera, Vec2 screen, Vec3 world);

/// The size text of `pixels` is rasterised at: its own up to 40 pixels; above, the next of a few
/// sizes (steps of an eighth of an octave), and the glyphs are scaled down to `pixels`. A title
/// that grows in an animation passes dozens of sizes, each of which would fill the glyph atlas.
float RasterPixels(float pixels);

/// What the renderer is made from that needs no GL: the text atlas with its first face open,
/// the primitive meshes (each shape it draws, at detail 0 then 1) and the noise texels. The
/// window makes them on another thread while its GL context opens.
struct GlRendererParts {
    TextAtlas atlas;
    std::vector<MeshData> meshes;
    std::vector<uint8_t> noiseTexels;
    /// Throws what TextAtlas throws.
    static GlRendererParts Make();
};

class GlRenderer final : public RenderBackend {
  public:
    /// Development lines are for level designers (`--debug-lines`); players never see them.
    void SetShowDebugLines(bool show) { showDebugLines_ = show; }
    /// The benchmarks' floor: the same passes, draw calls and triangles with shaders that only
    /// place them and copy colours, so a frame's cost can be set against what GL itself costs.
    void SetFloorShaders(bool floor);
    /// Compiles the shaders and uploads the parts; throws qv::Error on a shader error.
    explicit GlRenderer(GlRendererParts parts);
    GlRenderer() : GlRenderer(GlRendererParts::Make()) {}
    ~GlRenderer() override;

    /// Kept until the next Draw; the description drawn last stays for Redraw and Frame().
    void Submit(const FrameDescription& frame) override {
        pending_ = frame;
        hasPending_ = true;
    }
    /// Draws the latest description into the default framebuffer of `drawable` pixels.
    void Draw(int drawableWidth, int drawableHeight);
    /// True when a description came since the last Draw.
    bool HasPending() const { return hasPending_; }
    /// Draws the description drawn last again (a capture of the presented picture).
    void Redraw(int drawableWidth, int drawableHeight);
    /// The draw calls of the last Draw.
    int DrawCalls() const { return drawCalls_; }
    /// Reads the picture just drawn (before the buffers swap), rows flipped to top-first.
    FrameImage ReadBack(int drawableWidth, int drawableHeight) const;

    /// The description drawn last.
    const FrameDescription& Frame() const { return frame_; }
    TextAtlas& Atlas() { return atlas_; }

  private:
    bool showDebugLines_ = false;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct CanvasVertex {
        float x, y, u, v, r, g, b, a, mode;
        float halfW = 0, halfH = 0, radius = 0, softness = 0;
    };
    struct Batch;
    void DrawSky();
    std::vector<Batch> MakeBatches();
    void DrawShadowMap(const std::vector<Batch>& batches, const float* lightViewProjection);
    void DrawMeshes(const std::vector<Batch>& batches, const float* viewProjection,
                    const float* shadowMatrix);
    void SetLights(const GlProgram& program, const float* viewProjection, const float* shadowMatrix);
    void EnsureSceneTarget(int w, int h);
    /// The shadow map takes the size of the sun's view (the texture is made again only when it
    /// changes).
    void EnsureShadowMapSize(int w, int h);
    void DrawPost();
    void DrawShadows(const float* viewProjection);
    void DrawLines(const float* viewProjection, bool screenSpace);
    void DrawCanvas(const float* viewProjection);
    void Quad(ScreenRect r, Vec2 uvMin, Vec2 uvMax, Color c, float mode);
    /// A rounded panel of `radius` corners with its soft shadow below it: `lift` 0 is a panel,
    /// 1 a raised button, between them a button pushed in.
    void RoundedPanel(ScreenRect r, Color c, float radius, float lift);
    /// One rounded shape of the canvas shader (`mode` 2 fill, 3 soft shadow, 4 ring of `width`).
    void RoundedShape(ScreenRect at, Vec2 half, float radius, Color c, float mode, float width);
    /// The keyboard and controller focus: a ring around a button that shows on any background.
    void FocusRing(ScreenRect r, float radius, float scale, float alpha);
    void DrawCanvasImage(const CanvasItem& item);
    void DrawCaret(const CanvasItem& item);
    void DrawFade();
    void FlushCanvas();
    void UseCanvasTexture(GLuint texture);
    /// The atlas's layout of `text` at `pixels`, rasterised at RasterPixels(pixels).
    TextRun LayoutText(std::string_view text, float pixels, const ScreenRect& rect, TextAnchor anchor);
    void AddText(const std::string& text, float pixels, const ScreenRect& rect, TextAnchor anchor,
                 Color color);
    GLuint PictureTexture(const std::string& path);
    GLuint MaterialTexture(const std::string& path);

    FrameDescription frame_;
    FrameDescription pending_;
    bool hasPending_ = false;
    TextAtlas atlas_;
    GlProgram meshProgram_, texturedProgram_, farProgram_, skyProgram_, shadowProgram_, canvasProgram_,
        linesProgram_;
    GlProgram shadowMapProgram_, postProgram_;
    GlProgram floorProgram_, floorSkyProgram_, floorPostProgram_;
    bool floor_ = false;
    GLuint noiseTexture_ = 0, skylineTexture_ = 0;
    std::vector<uint8_t> noiseTexels_;
    GLuint shadowMap_ = 0, shadowFbo_ = 0;
    int shadowWidth_ = 0, shadowHeight_ = 0;
    GLuint sceneColor_ = 0, sceneDepth_ = 0, sceneFbo_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    std::map<std::pair<PrimitiveShape, int>, Mesh> meshes_;  ///< by shape and detail
    GLuint instanceVbo_ = 0;
    GLuint canvasVao_ = 0, canvasVbo_ = 0;
    GLuint linesVao_ = 0, linesVbo_ = 0;
    GLuint emptyVao_ = 0;
    GLuint whiteTexture_ = 0, atlasTexture_ = 0;
    int atlasHeight_ = 0;                     ///< of the atlas texture, which follows the atlas as it grows
    std::map<std::string, GLuint> pictures_;  ///< 0: the file is missing (logged once)
    std::vector<CanvasVertex> canvasVertices_;
    GLuint canvasTexture_ = 0;
    Vec2 screen_;
    int drawCalls_ = 0;
};

}  // namespace qv::desktop
