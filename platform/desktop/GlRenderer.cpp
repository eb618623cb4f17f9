#include "platform/desktop/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/ScreenCapture.h"
#include "platform/desktop/Backdrop.h"
#include "platform/desktop/BlobShadows.h"
#include "platform/desktop/MediaLibraries.h"
#include "platform/desktop/NoiseTexture.h"
#include "platform/desktop/Primitives.h"
#include "platform/desktop/ShaderSources.h"
#include "platform/desktop/SunView.h"
#include "platform/desktop/Surfaces.h"

namespace qv::desktop {
namespace {

constexpr PrimitiveShape kShapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                      PrimitiveShape::Cylinder, PrimitiveShape::Plane};

struct Instance {
    float model[16];
    float color[4];
    float extra[4];  ///< emission, or the shadow strength in alpha
    float pattern[4];
    float finish[4];
};

/// Sends `instances` into the instance buffer (unless `instanceVbo` is 0: they are there
/// already) and draws `count` indices from `first` of the mesh of `vao` once for each.
void DrawInstanced(GLuint vao, GLsizei first, GLsizei count, GLuint instanceVbo,
                   const std::vector<Instance>& instances) {
    glBindVertexArray(vao);
    if (instanceVbo) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint16_t)),
                            static_cast<GLsizei>(instances.size()));
}

// Approximates sRGB decoding with a power of 2.2, so 0.5 becomes about 0.218. Negative input is
// clamped first, since pow would return NaN for it.
float Linear(float srgb) {
    return std::pow(std::max(srgb, 0.0f), 2.2f);
}

glm::vec3 V(Vec3 v) {
    return {v.x, v.y, v.z};
}

// The inverse of the camera's placement takes world points into its own space, where a point 5
// units ahead has z = 5. The flip makes that -5, and the projection then gives clip.w = 5, so w is
// the depth in front of the camera. fieldOfView is vertical and in degrees.
glm::mat4 ViewProjection(const CameraView& cam, Vec2 screen) {
    const glm::quat q(cam.rotation.w, cam.rotation.x, cam.rotation.y, cam.rotation.z);
    const glm::mat4 world = glm::translate(glm::mat4(1), V(cam.position)) * glm::mat4_cast(q);
    // The engine's camera looks along its +z; GL's along -z.
    const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    return glm::perspective(glm::radians(cam.fieldOfView), aspect, cam.nearClip, cam.farClip) * view;
}

void SetInstanceAttributes() {
    for (int i = 0; i < 8; ++i) {
        const GLuint loc = static_cast<GLuint>(3 + i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(i * 16)));
        glVertexAttribDivisor(loc, 1);
    }
}

GLuint MakeTexture(int w, int h, GLenum format, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are packed; GL's default of 4 would expect padding after one-byte rows of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // No mipmaps are uploaded, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

// Uses the same matrix as the drawing, so the result matches what is on the screen. The origin is
// the lower left: a point straight ahead on 1280x720 lands at (640, 360). Points level with or
// behind the eye give nothing.
std::optional<Vec2> ProjectToScreen(const CameraView& camera, Vec2 screen, Vec3 world) {
    const glm::vec4 clip = ViewProjection(camera, screen) * glm::vec4(world.x, world.y, world.z, 1);
    if (clip.w <= 0) return std::nullopt;
    return Vec2{(clip.x / clip.w * 0.5f + 0.5f) * screen.x, (clip.y / clip.w * 0.5f + 0.5f) * screen.y};
}

GlRendererParts GlRendererParts::Make() {
    std::vector<MeshData> meshes;
    for (PrimitiveShape shape : kShapes)
        for (int detail : {0, 1}) meshes.push_back(MakePrimitive(shape, detail));
    return {TextAtlas(), std::move(meshes), MakeNoiseTexels()};
}

GlRenderer::GlRenderer(GlRendererParts parts)
    : atlas_(std::move(parts.atlas)),
      meshProgram_(kMesh_vert, kMesh_frag),
      texturedProgram_(kMesh_vert, kMesh_frag, "#define TEXTURED\n"),
      farProgram_(kMesh_vert, kMesh_frag, "#define FAR\n"),
      skyProgram_(kSky_vert, kSky_frag),
      shadowProgram_(kShadow_vert, kShadow_frag),
      canvasProgram_(kCanvas_vert, kCanvas_frag),
      shadowMapProgram_(kShadow_map_vert, kShadow_map_frag),
      postProgram_(kPost_vert, kPost_frag) {
    glGenBuffers(1, &instanceVbo_);
    const MeshData* made = parts.meshes.data();
    for (PrimitiveShape shape : kShapes)
        for (int detail : {0, 1}) {
            const MeshData& data = *made++;
            Mesh m;
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                         data.vertices.data(), GL_STATIC_DRAW);
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(6 * sizeof(float)));
            glGenBuffers(1, &m.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                         GL_STATIC_DRAW);
            m.indexCount = static_cast<GLsizei>(data.indices.size());
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            SetInstanceAttributes();
            meshes_[{shape, detail}] = m;
        }
    glGenVertexArrays(1, &canvasVao_);
    glBindVertexArray(canvasVao_);
    glGenBuffers(1, &canvasVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
    const GLsizei cs = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, cs, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(9 * sizeof(float)));
    glGenVertexArrays(1, &linesVao_);
    glBindVertexArray(linesVao_);
    glGenBuffers(1, &linesVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, linesVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = MakeTexture(1, 1, GL_RGBA, white);
    atlasHeight_ = atlas_.Height();
    atlasTexture_ = MakeTexture(TextAtlas::kWidth, atlasHeight_, GL_RED, atlas_.Pixels().data());
    atlas_.ClearDirty();
    noiseTexels_ = std::move(parts.noiseTexels);
    noiseTexture_ = MakeTexture(kNoiseSize, kNoiseSize, GL_RGBA, noiseTexels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenTextures(1, &skylineTexture_);
    glBindTexture(GL_TEXTURE_2D, skylineTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kSkylineColumns, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // Sixteen bits: a millimetre's steps over the sun's 70-odd units of depth, half the memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Compared on lookup, with linear filtering: four taps of soft edge for one fetch.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::SetFloorShaders(bool floor) {
    // Made on first use: the game itself never draws with them.
    if (floor && !floorProgram_.Id()) {
        floorProgram_ = GlProgram(kFloor_vert, kFloor_frag);
        floorSkyProgram_ = GlProgram(kSky_vert, kFloor_sky_frag);
        floorPostProgram_ = GlProgram(kPost_vert, kFloor_post_frag);
    }
    floor_ = floor;
}

void GlRenderer::EnsureShadowMapSize(int w, int h) {
    if (w == shadowWidth_ && h == shadowHeight_) return;
    shadowWidth_ = w;
    shadowHeight_ = h;
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
}

void GlRenderer::EnsureSceneTarget(int w, int h) {
    if (sceneFbo_ && w == sceneWidth_ && h == sceneHeight_) return;
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteTextures(1, &sceneColor_);
        glDeleteRenderbuffers(1, &sceneDepth_);
    }
    sceneWidth_ = w;
    sceneHeight_ = h;
    sceneColor_ = MakeTexture(w, h, GL_RGBA, nullptr);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw Error("the scene's off-screen picture cannot be made on this GL");
}

GlRenderer::~GlRenderer() {
    for (auto& [shape, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [path, t] : pictures_) {
        if (t) glDeleteTextures(1, &t);
    }
    glDeleteTextures(1, &whiteTexture_);
    glDeleteTextures(1, &noiseTexture_);
    glDeleteTextures(1, &skylineTexture_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteFramebuffers(1, &shadowFbo_);
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteTextures(1, &sceneColor_);
        glDeleteRenderbuffers(1, &sceneDepth_);
    }
    glDeleteTextures(1, &atlasTexture_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &canvasVbo_);
    glDeleteBuffers(1, &linesVbo_);
    glDeleteVertexArrays(1, &canvasVao_);
    glDeleteVertexArrays(1, &linesVao_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void GlRenderer::Draw(int w, int h) {
    if (hasPending_) {
        std::swap(frame_, pending_);
        hasPending_ = false;
    }
    Redraw(w, h);
}

void GlRenderer::Redraw(int w, int h) {
    drawCalls_ = 0;
    screen_ = {static_cast<float>(w), static_cast<float>(h)};
    EnsureSceneTarget(w, h);
    const glm::mat4 vp = ViewProjection(frame_.camera, screen_);
    Vec3 sunDirection{0.4f, -0.8f, 0.45f};
    for (const LightDesc& l : frame_.lights)
        if (l.kind == LightKind::Directional) {
            sunDirection = l.direction;
            break;
        }
    const SunView sunView = FitSunView(frame_.camera, screen_, sunDirection);
    EnsureShadowMapSize(sunView.width, sunView.height);
    const glm::mat4& sun = sunView.viewProjection;
    // From the sun's clip space to the shadow map's [0, 1] texels and depths.
    const glm::mat4 toMap =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    const glm::mat4 shadowMatrix = toMap * sun;
    const std::vector<Batch> batches = MakeBatches();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    DrawShadowMap(batches, glm::value_ptr(sun));
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, w, h);
    const Color clear = frame_.camera.clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawMeshes(batches, glm::value_ptr(vp), glm::value_ptr(shadowMatrix));
    // The sky last, on the far plane: only the pixels no mesh covered are shaded.
    if (frame_.camera.skyGradient) DrawSky();
    DrawShadows(glm::value_ptr(vp));
    DrawLines(glm::value_ptr(vp), false);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    DrawPost();
    DrawCanvas(glm::value_ptr(vp));
    DrawLines(glm::value_ptr(vp), true);
}

void GlRenderer::DrawPost() {
    const GlProgram& post = floor_ ? floorPostProgram_ : postProgram_;
    glUseProgram(post.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glUniform1i(post.Uniform("uScene"), 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

void GlRenderer::DrawSky() {
    const CameraView& cam = frame_.camera;
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    const GlProgram& sky = floor_ ? floorSkyProgram_ : skyProgram_;
    glUseProgram(sky.Id());
    const Color t = cam.skyTop, b = cam.skyBottom, k = cam.backdropColor;
    glUniform3f(sky.Uniform("uTop"), t.r, t.g, t.b);
    glUniform3f(sky.Uniform("uBottom"), b.r, b.g, b.b);
    glUniform3f(sky.Uniform("uBackdrop"), k.r, k.g, k.b);
    const float aspect = screen_.y > 0 ? screen_.x / screen_.y : 1.0f;
    // Where a level line far ahead meets the screen: the skyline stands on it.
    const Vec3 forward = cam.rotation * Vec3::Forward();
    const Vec3 level = Vec3{forward.x, 0, forward.z}.Normalized();
    const std::optional<Vec2> seen = ProjectToScreen(cam, screen_, cam.position + level * 1000.0f);
    const float horizon = seen ? std::clamp(seen->y / std::max(screen_.y, 1.0f), 0.0f, 1.0f) : 0.5f;
    glUniform1f(sky.Uniform("uHorizon"), horizon);
    const std::vector<float> skyline = MakeSkyline(cam, noiseTexels_, horizon, aspect);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, skylineTexture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSkylineColumns, 1, GL_RGBA, GL_FLOAT, skyline.data());
    glUniform1i(sky.Uniform("uSkyline"), 1);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

/// Which of a batch's triangles are drawn: a closed shape's far side is hidden behind its near
/// side, and software GL pays to rasterise and depth-test it, so it is culled.
enum class Faces {
    Outward,   ///< the sides facing the viewer (triangles wind as the primitives do)
    Mirrored,  ///< the same, for shapes scaled through a mirror (their triangles wind the other way)
    Both,      ///< planes, and shapes around the camera, whose inside can be seen
};

struct GlRenderer::Batch {
    PrimitiveShape shape;
    int detail;
    std::string texture;
    bool far;        ///< wholly past the shadows' reach
    bool openFront;  ///< boxes whose face towards -z no caster can shade: it skips the lookup
    Faces faces;
    std::vector<Instance> instances;
    std::vector<Instance> casters;  ///< the ones that throw a shadow
};

namespace {

/// Figures, props and anything that stands in the level throw the sun's shadow; the ground,
/// the sky's stand-ins (very large shapes), planes and glowing things do not.
bool CastsSunShadow(const MeshInstance& m) {
    if (m.castShadow) return true;
    if (m.shape == PrimitiveShape::Plane ||
        m.emission.a * (m.emission.r + m.emission.g + m.emission.b) > 0.05f)
        return false;
    const float sx = Vec3{m.world.m[0], m.world.m[1], m.world.m[2]}.Length();
    const float sy = Vec3{m.world.m[4], m.world.m[5], m.world.m[6]}.Length();
    return std::max(sx, sy) < 8;
}

/// The corners of the unit primitive's bounds (the capsule's are 1 x 2 x 1) in world space.
void AddCorners(const MeshInstance& m, std::vector<Vec3>& out) {
    const float h = m.shape == PrimitiveShape::Capsule ? 1.0f : 0.5f;
    for (int i = 0; i < 8; ++i)
        out.push_back(m.world.TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? h : -h, i & 4 ? 0.5f : -0.5f}));
}

/// True when every caster lies behind the plane of the box's face towards its local -z: light
/// reaching that face comes from in front of its plane, so nothing can shade it. The margin
/// keeps the lookup where a caster just behind the plane could darken the filtered edge.
bool FrontFaceOpen(const MeshInstance& box, const std::vector<Vec3>& casterCorners) {
    const Vec3 across{box.world.m[0], box.world.m[1], box.world.m[2]};
    const Vec3 up{box.world.m[4], box.world.m[5], box.world.m[6]};
    const Vec3 face = box.world.TransformPoint({0, 0, -0.5f});
    Vec3 normal = Cross(across, up);
    const float length = normal.Length();
    const float side = Dot(normal, face - box.world.Translation());
    if (length < 1e-6f || std::fabs(side) < 1e-6f) return false;
    normal = normal * ((side > 0 ? 1.0f : -1.0f) / length);
    const float plane = Dot(normal, face) - 0.25f;
    return std::none_of(casterCorners.begin(), casterCorners.end(),
                        [&](const Vec3& c) { return Dot(normal, c) > plane; });
}

Faces FacesOf(const MeshInstance& m, Vec3 eye, float nearClip) {
    if (m.shape == PrimitiveShape::Plane) return Faces::Both;
    const Vec3 x{m.world.m[0], m.world.m[1], m.world.m[2]}, y{m.world.m[4], m.world.m[5], m.world.m[6]};
    const Vec3 z{m.world.m[8], m.world.m[9], m.world.m[10]};
    // The eye within the shape's box (its axes are orthogonal: rotation times scale), widened
    // by the near plane's distance.
    const Vec3 d = eye - m.world.Translation();
    const float h = m.shape == PrimitiveShape::Capsule ? 1.0f : 0.5f;
    auto inside = [&](Vec3 axis, float half) {
        const float length = axis.Length();
        return length > 0 && std::fabs(Dot(d, axis)) / length <= half * length + nearClip;
    };
    if (inside(x, 0.5f) && inside(y, h) && inside(z, 0.5f)) return Faces::Both;
    return Dot(Cross(x, y), z) < 0 ? Faces::Mirrored : Faces::Outward;
}

/// Culls the far side of `faces` as the camera sees them: its view flips z, which turns the
/// primitives' counter-clockwise winding clockwise on the screen. (The sun's map keeps both
/// sides: which of two faces at a caster's outline is nearer moves its shadow's edge.)
void CullFor(Faces faces) {
    if (faces == Faces::Both) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(faces == Faces::Mirrored ? GL_CCW : GL_CW);
}

}  // namespace

std::vector<GlRenderer::Batch> GlRenderer::MakeBatches() {
    // One instanced draw per shape and texture: a level of thousands of objects is a handful.
    // Nearest first, within each draw and across them, so the depth test spares the shading
    // of what lies behind (software GL pays for every shaded pixel).
    const Vec3 eye = frame_.camera.position;
    const Vec3 forward = frame_.camera.rotation * Vec3::Forward();
    std::vector<std::pair<float, const MeshInstance*>> order;
    order.reserve(frame_.meshes.size());
    for (const MeshInstance& m : frame_.meshes)
        order.emplace_back(Dot(m.world.Translation() - eye, forward), &m);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec3> casterCorners;
    for (const MeshInstance& m : frame_.meshes)
        if (CastsSunShadow(m)) AddCorners(m, casterCorners);
    std::vector<Batch> batches;
    std::map<std::tuple<PrimitiveShape, int, std::string, bool, Faces, bool>, size_t> slot;
    // A shape under about 40 pixels across gets the coarse mesh: its facets are too small to see,
    // and software GL pays per vertex.
    const float pixelsPerUnitAtOne =
        screen_.y * 0.5f / std::tan(frame_.camera.fieldOfView * kDegToRad * 0.5f);
    for (const auto& [depth, mp] : order) {
        const MeshInstance& m = *mp;
        Instance in{};
        std::copy(m.world.m.begin(), m.world.m.end(), in.model);
        // Linear once per instance here, not once per vertex on the GPU.
        const float c[4] = {Linear(m.color.r), Linear(m.color.g), Linear(m.color.b), m.color.a};
        const float e[4] = {Linear(m.emission.r) * m.emission.a, Linear(m.emission.g) * m.emission.a,
                            Linear(m.emission.b) * m.emission.a, 1};
        std::copy(c, c + 4, in.color);
        std::copy(e, e + 4, in.extra);
        const SurfaceLook look = LookOf(m.surface);
        std::copy(look.pattern, look.pattern + 4, in.pattern);
        std::copy(look.finish, look.finish + 4, in.finish);
        const PrimitiveShape shape = m.shape == PrimitiveShape::Mesh ? PrimitiveShape::Box : m.shape;
        const Vec3 sx{m.world.m[0], m.world.m[1], m.world.m[2]}, sy{m.world.m[4], m.world.m[5], m.world.m[6]};
        const float across = std::max(sx.Length(), sy.Length()) * pixelsPerUnitAtOne / std::max(depth, 0.1f);
        // Shapes whose nearest point lies past the shadows' reach skip the shadow lookup: the
        // box's half extent along the view (a bounding sphere would keep every big hill near).
        const Vec3 sz{m.world.m[8], m.world.m[9], m.world.m[10]};
        const float tall = m.shape == PrimitiveShape::Capsule ? 2.0f : 1.0f;
        const float reach = 0.5f * (std::fabs(Dot(sx, forward)) + tall * std::fabs(Dot(sy, forward)) +
                                    std::fabs(Dot(sz, forward)));
        const bool far = depth - reach > kShadowReach;
        const Faces faces = FacesOf(m, eye, frame_.camera.nearClip);
        // In a side view these are the ground's fronts, the largest surfaces in the picture.
        const bool openFront = shape == PrimitiveShape::Box && !far && m.texture.empty() &&
                               faces == Faces::Outward && FrontFaceOpen(m, casterCorners);
        const auto key = std::make_tuple(shape, across < 40 ? 0 : 1, m.texture, far, faces, openFront);
        auto [it, fresh] = slot.try_emplace(key, batches.size());
        if (fresh)
            batches.push_back(Batch{shape, std::get<1>(key), m.texture, far, openFront, faces, {}, {}});
        batches[it->second].instances.push_back(in);
        if (CastsSunShadow(m)) batches[it->second].casters.push_back(in);
    }
    // The ground's fronts first: they hide most of what lies behind the level's plane.
    std::stable_partition(batches.begin(), batches.end(), [](const Batch& b) { return b.openFront; });
    return batches;
}

void GlRenderer::DrawShadowMap(const std::vector<Batch>& batches, const float* lightVp) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowWidth_, shadowHeight_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // A border of cleared texels: lookups past the map's edge read "lit" (ES 3.0 has no border
    // colour).
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, shadowWidth_ - 2, shadowHeight_ - 2);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowMapProgram_.Id());
    glUniformMatrix4fv(shadowMapProgram_.Uniform("uLightViewProjection"), 1, GL_FALSE, lightVp);
    for (const Batch& b : batches) {
        if (b.casters.empty()) continue;
        const Mesh& mesh = meshes_.at({b.shape, 0});
        DrawInstanced(mesh.vao, 0, mesh.indexCount, instanceVbo_, b.casters);
        ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawMeshes(const std::vector<Batch>& batches, const float* vp, const float* shadowMatrix) {
    for (const GlProgram* p : {&meshProgram_, &texturedProgram_, &farProgram_})
        SetLights(*p, vp, shadowMatrix);
    if (floor_) {
        glUseProgram(floorProgram_.Id());
        glUniformMatrix4fv(floorProgram_.Uniform("uViewProjection"), 1, GL_FALSE, vp);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, noiseTexture_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches) {
        const GLuint tex = b.texture.empty() ? 0 : MaterialTexture(b.texture);
        // Two programs rather than a branch: software GL pays for a branch in every pixel.
        const GlProgram& lit = tex ? texturedProgram_ : b.far ? farProgram_ : meshProgram_;
        glUseProgram(floor_ ? floorProgram_.Id() : lit.Id());
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
        CullFor(b.faces);
        const Mesh& mesh = meshes_.at({b.shape, b.detail});
        if (!b.openFront) {
            DrawInstanced(mesh.vao, 0, mesh.indexCount, instanceVbo_, b.instances);
            ++drawCalls_;
            continue;
        }
        // The open face (a box lists it first) without the lookup, then the rest of the box.
        if (!floor_) glUseProgram(farProgram_.Id());
        DrawInstanced(mesh.vao, 0, kBoxFrontIndices, instanceVbo_, b.instances);
        if (!floor_) glUseProgram(lit.Id());
        DrawInstanced(mesh.vao, kBoxFrontIndices, mesh.indexCount - kBoxFrontIndices, 0, b.instances);
        drawCalls_ += 2;
    }
    glDisable(GL_CULL_FACE);
}

void GlRenderer::SetLights(const GlProgram& program, const float* vp, const float* shadowMatrix) {
    glUseProgram(program.Id());
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, vp);
    glUniformMatrix4fv(program.Uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix);
    glUniform1i(program.Uniform("uTexture"), 0);
    glUniform1i(program.Uniform("uNoise"), 1);
    glUniform1i(program.Uniform("uShadowMap"), 2);
    const CameraView& cam = frame_.camera;
    glUniform3f(program.Uniform("uEye"), cam.position.x, cam.position.y, cam.position.z);
    const Color fog = cam.skyGradient ? cam.skyBottom : cam.clearColor;
    glUniform3f(program.Uniform("uFogColor"), fog.r, fog.g, fog.b);
    glUniform2f(program.Uniform("uFog"), std::max(cam.fog, 0.0f), 8.0f);
    glUniform1f(program.Uniform("uTime"), cam.time);
    // The first directional light is the sun; point lights up to the shader's eight.
    bool sun = false;
    std::vector<float> pointPos, pointColor;
    for (const LightDesc& l : frame_.lights) {
        auto lin = [&](float v) { return std::pow(v, 2.2f) * l.intensity; };
        if (l.kind == LightKind::Directional && !sun) {
            sun = true;
            glUniform3f(program.Uniform("uSunDirection"), l.direction.x, l.direction.y, l.direction.z);
            glUniform3f(program.Uniform("uSunColor"), lin(l.color.r), lin(l.color.g), lin(l.color.b));
            // Hemisphere ambient: the light's ambient, bluer from the sky and warmer and darker
            // from the ground; the rim takes the sky's colour.
            const float a[3] = {std::pow(l.ambient.r, 2.2f), std::pow(l.ambient.g, 2.2f),
                                std::pow(l.ambient.b, 2.2f)};
            const Color top = cam.skyGradient ? cam.skyTop : cam.clearColor;
            glUniform3f(program.Uniform("uSkyAmbient"), a[0] * (0.7f + 0.5f * top.r),
                        a[1] * (0.7f + 0.5f * top.g), a[2] * (0.7f + 0.5f * top.b));
            glUniform3f(program.Uniform("uGroundAmbient"), a[0] * 0.55f, a[1] * 0.45f, a[2] * 0.35f);
            glUniform3f(program.Uniform("uRimColor"), 0.25f * Linear(fog.r) + 0.1f,
                        0.25f * Linear(fog.g) + 0.1f, 0.25f * Linear(fog.b) + 0.1f);
        } else if (l.kind == LightKind::Point && pointPos.size() < 8 * 4) {
            pointPos.insert(pointPos.end(),
                            {l.position.x, l.position.y, l.position.z, std::max(l.range, 0.01f)});
            pointColor.insert(pointColor.end(), {lin(l.color.r), lin(l.color.g), lin(l.color.b)});
        }
    }
    if (!sun) {
        glUniform3f(program.Uniform("uSunColor"), 0, 0, 0);
        glUniform3f(program.Uniform("uSkyAmbient"), 0.12f, 0.12f, 0.14f);
        glUniform3f(program.Uniform("uGroundAmbient"), 0.08f, 0.08f, 0.09f);
        glUniform3f(program.Uniform("uRimColor"), 0.05f, 0.05f, 0.06f);
    }
    const auto points = static_cast<GLsizei>(pointColor.size() / 3);
    glUniform1i(program.Uniform("uPointCount"), points);
    if (points > 0) {
        glUniform4fv(program.Uniform("uPointPosition"), points, pointPos.data());
        glUniform3fv(program.Uniform("uPointColor"), points, pointColor.data());
    }
}

void GlRenderer::DrawShadows(const float* vp) {
    const std::vector<BlobShadow> blobs = FindBlobShadows(frame_);
    if (blobs.empty()) return;
    std::vector<Instance> instances;
    for (const BlobShadow& b : blobs) {
        Instance in{};
        const Mat4 m = Mat4::Trs(b.centre, Quat(), {b.radius * 2, 1, b.radius * 2});
        std::copy(m.m.begin(), m.m.end(), in.model);
        in.extra[3] = b.strength;
        instances.push_back(in);
    }
    glUseProgram(shadowProgram_.Id());
    glUniformMatrix4fv(shadowProgram_.Uniform("uViewProjection"), 1, GL_FALSE, vp);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    const Mesh& plane = meshes_.at({PrimitiveShape::Plane, 1});
    DrawInstanced(plane.vao, 0, plane.indexCount, instanceVbo_, instances);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawLines(const float* vp, bool screenSpace) {
    if (!showDebugLines_) return;
    std::vector<float> data;
    for (const DebugLine& l : frame_.lines) {
        if (l.screenSpace != screenSpace) continue;
        for (const Vec3& p : {l.from, l.to})
            data.insert(data.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    }
    if (data.empty()) return;
    glm::mat4 transform = glm::make_mat4(vp);
    if (screenSpace) transform = glm::ortho(0.0f, screen_.x, 0.0f, screen_.y, -1.0f, 1.0f);
    // Made on first use: only level designers ask for these lines.
    if (!linesProgram_.Id()) linesProgram_ = GlProgram(kLines_vert, kLines_frag);
    glUseProgram(linesProgram_.Id());
    glUniformMatrix4fv(linesProgram_.Uniform("uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(linesVao_);
    glBindBuffer(GL_ARRAY_BUFFER, linesVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(data.size() / 7));
    ++drawCalls_;
    glDisable(GL_BLEND);
}

FrameImage GlRenderer::ReadBack(int w, int h) const {
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // The default alignment of 4 would pad rows: at width 5 a row of 15 bytes would take 16 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    return ScreenCapture::FromBottomUp(w, h, rows.data(), static_cast<size_t>(w) * 3);
}

GLuint GlRenderer::MaterialTexture(const std::string& path) {
    return PictureTexture(path);
}

GLuint GlRenderer::PictureTexture(const std::string& path) {
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    GLuint tex = 0;
    std::string where;
    try {
        where = Resources::Locate(path).string();
    } catch (const std::exception& e) {
        Log(std::string("Picture ") + path + " is not drawn: " + e.what());
    }
    if (!where.empty()) {
        const ImageLibrary* image = Image();
        SDL_Surface* s = image ? image->IMG_Load(where.c_str()) : nullptr;
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (!rgba) {
            Log("Picture " + where + " does not load: " + IMG_GetError());
        } else {
            // Rows go up the texture bottom-first, as the canvas's quads expect.
            std::vector<uint8_t> flipped(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
            for (int y = 0; y < rgba->h; ++y) {
                std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + (rgba->h - 1 - y) * rgba->pitch,
                            rgba->w * 4, &flipped[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4]);
            }
            tex = MakeTexture(rgba->w, rgba->h, GL_RGBA, flipped.data());
            SDL_FreeSurface(rgba);
        }
    }
    pictures_[path] = tex;
    return tex;
}

}  // namespace qv::desktop
