/*
 * Draws a frame description with OpenGL: instanced primitives, a sky, blob shadows, debug lines
 * and the interface. The constructor builds the programs, meshes and textures; Draw takes over a
 * pending description and Redraw paints the current one, pass by pass. The passes share GL state,
 * so each puts back the depth mask, depth function and blend switch it changed, and they must run
 * in Redraw's order. Meshes and shadows fill the same instance buffer just before they draw. A GL
 * context has to be current from construction through destruction.
 */
#include "platform/desktop/GlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/ScreenCapture.h"
#include "platform/desktop/BlobShadows.h"
#include "platform/desktop/Primitives.h"
#include "platform/desktop/ShaderSources.h"

namespace qv::desktop {
namespace {

constexpr PrimitiveShape kShapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                      PrimitiveShape::Cylinder, PrimitiveShape::Plane};

// Goes to the GPU byte for byte: 24 floats, 96 bytes, read as six vec4 by SetInstanceAttributes. A
// change here has to be matched there and in the shaders.
struct Instance {
    float model[16];
    float color[4];
    float extra[4];  ///< emission, or the shadow strength in alpha
};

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

// The caller must have the mesh's vertex array and the instance buffer bound, because
// glVertexAttribPointer ties the one to the other. Locations 3 to 8 take offsets 0, 16 and so on
// to 80; the matrix fills the first four.
void SetInstanceAttributes() {
    for (int i = 0; i < 6; ++i) {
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

// The programs are built in the initialiser list, so a shader error throws before the buffers
// below exist.
GlRenderer::GlRenderer()
    : meshProgram_(kMesh_vert, kMesh_frag),
      texturedProgram_(kMesh_vert, kMesh_textured_frag),
      skyProgram_(kSky_vert, kSky_frag),
      shadowProgram_(kShadow_vert, kShadow_frag),
      canvasProgram_(kCanvas_vert, kCanvas_frag),
      linesProgram_(kLines_vert, kLines_frag) {
    glGenBuffers(1, &instanceVbo_);
    for (PrimitiveShape shape : kShapes)
        for (int detail : {0, 1}) {
            const MeshData data = MakePrimitive(shape, detail);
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
            // The vertex array remembers the index buffer bound while it is current, so drawing
            // needs only the array.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                         GL_STATIC_DRAW);
            m.indexCount = static_cast<GLsizei>(data.indices.size());
            // The attribute pointers take the buffer bound at the time of the call; the mesh's own
            // three are already set, so the shared instance buffer can replace it.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            SetInstanceAttributes();
            meshes_[{shape, detail}] = m;
        }
    glGenVertexArrays(1, &canvasVao_);
    glBindVertexArray(canvasVao_);
    glGenBuffers(1, &canvasVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, canvasVbo_);
    // Nine floats: position 2, texture 2, colour 4, mode 1, as Quad fills them.
    const GLsizei cs = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, cs, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(4 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, cs, reinterpret_cast<void*>(8 * sizeof(float)));
    glGenVertexArrays(1, &linesVao_);
    glBindVertexArray(linesVao_);
    glGenBuffers(1, &linesVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, linesVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // The core profile refuses to draw without a vertex array, so the sky binds this one, which
    // has no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = MakeTexture(1, 1, GL_RGBA, white);
    atlasTexture_ = MakeTexture(TextAtlas::kSize, TextAtlas::kSize, GL_RED, atlas_.Pixels().data());
    // The whole atlas has just been uploaded; AddText then sends only rows changed later.
    atlas_.ClearDirty();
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

// Paints frame_ without touching a pending description. Scene passes come first under the depth
// test; then the canvas goes over them in its own order, and the screen-space lines over the
// canvas.
void GlRenderer::Redraw(int w, int h) {
    drawCalls_ = 0;
    screen_ = {static_cast<float>(w), static_cast<float>(h)};
    glViewport(0, 0, w, h);
    const Color clear = frame_.camera.clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    // glClear obeys the depth mask, so a pass that left it off would leave last frame's depth
    // standing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::mat4 vp = ViewProjection(frame_.camera, screen_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    DrawMeshes(glm::value_ptr(vp));
    // The sky last, on the far plane: only the pixels no mesh covered are shaded.
    if (frame_.camera.skyGradient) DrawSky();
    DrawShadows(glm::value_ptr(vp));
    DrawLines(glm::value_ptr(vp), false);
    glDisable(GL_DEPTH_TEST);
    DrawCanvas(glm::value_ptr(vp));
    DrawLines(glm::value_ptr(vp), true);
}

void GlRenderer::DrawSky() {
    // The sky sits at depth 1, equal to the cleared value, so GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_.Id());
    const Color t = frame_.camera.skyTop, b = frame_.camera.skyBottom;
    glUniform3f(skyProgram_.Uniform("uTop"), t.r, t.g, t.b);
    glUniform3f(skyProgram_.Uniform("uBottom"), b.r, b.g, b.b);
    glBindVertexArray(emptyVao_);
    // No vertex data: the shader makes the one triangle by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void GlRenderer::DrawMeshes(const float* vp) {
    // One instanced draw per shape and texture: a level of thousands of objects is a handful.
    // Nearest first, within each draw and across them, so the depth test spares the shading
    // of what lies behind (software GL pays for every shaded pixel).
    const Vec3 eye = frame_.camera.position;
    const Vec3 forward = frame_.camera.rotation * Vec3::Forward();
    std::vector<std::pair<float, const MeshInstance*>> order;
    order.reserve(frame_.meshes.size());
    for (const MeshInstance& m : frame_.meshes)
        order.emplace_back(Dot(m.world.Translation() - eye, forward), &m);
    // Stable, so meshes at equal depth keep the description's order from one frame to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    struct Key {
        PrimitiveShape shape;
        int detail;
        std::string texture;
        bool operator<(const Key& o) const {
            return std::tie(shape, detail, texture) < std::tie(o.shape, o.detail, o.texture);
        }
    };
    // Batches stand in the order of their nearest mesh. slot maps a key to an index, which stays
    // valid when the vector grows and moves its elements.
    std::vector<std::pair<Key, std::vector<Instance>>> batches;
    std::map<Key, size_t> slot;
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
        const PrimitiveShape shape = m.shape == PrimitiveShape::Mesh ? PrimitiveShape::Box : m.shape;
        // The first two matrix columns hold the scaled x and y axes, so their lengths are the
        // sizes. With 720 rows and a 60 degree view there are about 624 pixels per unit at depth
        // 1: a unit shape covers 62 at depth 10 and gets the fine mesh, 31 at depth 20 and gets
        // the coarse one. The floor of 0.1 covers shapes level with or behind the eye.
        const Vec3 sx{m.world.m[0], m.world.m[1], m.world.m[2]}, sy{m.world.m[4], m.world.m[5], m.world.m[6]};
        const float across = std::max(sx.Length(), sy.Length()) * pixelsPerUnitAtOne / std::max(depth, 0.1f);
        const Key key{shape, across < 40 ? 0 : 1, m.texture};
        // try_emplace inserts only a new key, and then the current size is the index of the batch
        // added next.
        auto [it, fresh] = slot.try_emplace(key, batches.size());
        if (fresh) batches.emplace_back(key, std::vector<Instance>());
        batches[it->second].second.push_back(in);
    }
    for (const GlProgram* p : {&meshProgram_, &texturedProgram_}) SetLights(*p, vp);
    glActiveTexture(GL_TEXTURE0);
    for (const auto& [key, instances] : batches) {
        const GLuint tex = key.texture.empty() ? 0 : MaterialTexture(key.texture);
        // Two programs rather than a branch: software GL pays for a branch in every pixel.
        glUseProgram(tex ? texturedProgram_.Id() : meshProgram_.Id());
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
        const Mesh& mesh = meshes_.at({key.shape, key.detail});
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // One buffer serves all batches; new storage each time lets earlier draws keep their data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        ++drawCalls_;
    }
}

void GlRenderer::SetLights(const GlProgram& program, const float* vp) {
    glUseProgram(program.Id());
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, vp);
    glUniform1i(program.Uniform("uTexture"), 0);
    // The first directional light is the sun; point lights up to the shader's eight.
    bool sun = false;
    std::vector<float> pointPos, pointColor;
    for (const LightDesc& l : frame_.lights) {
        auto lin = [&](float v) { return std::pow(v, 2.2f) * l.intensity; };
        if (l.kind == LightKind::Directional && !sun) {
            sun = true;
            glUniform3f(program.Uniform("uSunDirection"), l.direction.x, l.direction.y, l.direction.z);
            glUniform3f(program.Uniform("uSunColor"), lin(l.color.r), lin(l.color.g), lin(l.color.b));
            glUniform3f(program.Uniform("uAmbient"), std::pow(l.ambient.r, 2.2f), std::pow(l.ambient.g, 2.2f),
                        std::pow(l.ambient.b, 2.2f));
        } else if (l.kind == LightKind::Point && pointPos.size() < 8 * 4) {
            // Position and range share a vec4, so a size of 32 floats means eight lights; further
            // ones are dropped.
            pointPos.insert(pointPos.end(),
                            {l.position.x, l.position.y, l.position.z, std::max(l.range, 0.01f)});
            pointColor.insert(pointColor.end(), {lin(l.color.r), lin(l.color.g), lin(l.color.b)});
        }
    }
    // Uniforms keep their values between frames, so without this a sun that was removed would go
    // on shining.
    if (!sun) {
        glUniform3f(program.Uniform("uSunColor"), 0, 0, 0);
        glUniform3f(program.Uniform("uAmbient"), 0.12f, 0.12f, 0.14f);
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
    // Shadows are tested against the scene's depth but write none, so overlapping ones blend
    // instead of hiding each other.
    glDepthMask(GL_FALSE);
    const Mesh& plane = meshes_.at({PrimitiveShape::Plane, 1});
    glBindVertexArray(plane.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, plane.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Called twice a frame: scene lines go through vp under the depth test, screen lines later, in
// pixels from the lower left corner.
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
    glUseProgram(linesProgram_.Id());
    glUniformMatrix4fv(linesProgram_.Uniform("uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(linesVao_);
    glBindBuffer(GL_ARRAY_BUFFER, linesVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    // Seven floats a vertex, so a line adds 14 and draws two vertices.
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

// Loads a picture on first use and returns 0 if it cannot. The 0 is cached as well, so a missing
// file is looked up and logged once, not every frame. Materials and canvas share this cache.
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
        SDL_Surface* s = IMG_Load(where.c_str());
        // RGBA32 names a byte order, red first on any machine, which is what GL_RGBA with bytes
        // reads.
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (!rgba) {
            Log("Picture " + where + " does not load: " + IMG_GetError());
        } else {
            // Rows go up the texture bottom-first, as the canvas's quads expect.
            std::vector<uint8_t> flipped(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
            for (int y = 0; y < rgba->h; ++y) {
                // The source steps by its pitch, which may hold padding, while the target is
                // packed. With 4 rows, y = 0 copies row 3.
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
