/*
 * Connects the mesh, camera and light components to the render subsystem. Each Awake asks the
 * engine for RenderSystem, which is made on first use, so a scene with one of these components has
 * something to gather it. The camera moves its own object in LateUpdate, and View then copies its
 * settings and that position into plain values; Light does the same through Desc.
 */
#include "engine/render/RenderComponents.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/render/CameraFraming.h"
#include "engine/render/RenderSystem.h"
#include "utils/FloatMath.h"

namespace qv {

void MeshRenderer::Awake() {
    GetEngine().GetSubsystem<RenderSystem>();
}

void MeshRenderer::Describe(ClassInfo<MeshRenderer>& c) {
    c.Field("shape", &MeshRenderer::shape);
    c.Field("mesh", &MeshRenderer::mesh);
    c.Field("size", &MeshRenderer::size);
    c.Field("center", &MeshRenderer::center);
    c.Field("material", &MeshRenderer::material);
    c.Field("castShadow", &MeshRenderer::castShadow);
}

void Camera::Awake() {
    GetEngine().GetSubsystem<RenderSystem>();
}

void Camera::LateUpdate() {
    // Both early returns leave placed_ alone: a target that first appears late is still snapped
    // to, while one that vanishes and comes back is eased to from where the camera waited.
    if (follow.empty()) return;
    const SceneObject* target = GetEngine().Find(follow);
    if (!target) return;
    const Vec3 goal = target->Position() + offset;
    // Eased on scaled time, so a paused game holds the view; the first frame snaps.
    const float dt = static_cast<float>(GetEngine().Time().deltaTime);
    // The exponential makes the easing independent of the step length: with smoothing 5, a step of
    // 0.02 covers about 9.5% of the way, and two steps of 0.01 towards a still goal cover the
    // same. A step of 0 gives k = 0.
    const float k = (!placed_ || smoothing <= 0) ? 1.0f : 1.0f - g::utils::Exp(-smoothing * dt);
    Owner().SetPosition(Lerp(Owner().Position(), goal, k));
    placed_ = true;
}

CameraView Camera::View(Vec2 screen) const {
    CameraView v;
    v.position = Owner().Position();
    // Copied before the framing at the end, which works on the drawn view for the window's shape.
    v.listener = v.position;
    v.rotation = Owner().Rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.clearColor = clearColor;
    v.skyGradient = skyGradient;
    v.skyTop = skyTop;
    v.skyBottom = skyBottom;
    v.backdrop = backdrop;
    v.backdropColor = backdropColor;
    v.clouds = clouds;
    v.fog = fog;
    v.time = static_cast<float>(GetEngine().Time().time);
    if (follow.empty()) return v;
    const SceneObject* target = GetEngine().Find(follow);
    // With no target to frame around, the plain view is returned whatever the screen's shape.
    return target ? FrameForScreen(v, target->Position(), screen) : v;
}

void Camera::Describe(ClassInfo<Camera>& c) {
    c.Field("fieldOfView", &Camera::fieldOfView);
    c.Field("nearClip", &Camera::nearClip);
    c.Field("farClip", &Camera::farClip);
    c.Field("clearColor", &Camera::clearColor);
    c.Field("skyGradient", &Camera::skyGradient);
    c.Field("skyTop", &Camera::skyTop);
    c.Field("skyBottom", &Camera::skyBottom);
    c.Field("backdrop", &Camera::backdrop);
    c.Field("backdropColor", &Camera::backdropColor);
    c.Field("clouds", &Camera::clouds);
    c.Field("fog", &Camera::fog);
    c.Field("follow", &Camera::follow);
    c.Field("offset", &Camera::offset);
    c.Field("smoothing", &Camera::smoothing);
}

void Light::Awake() {
    GetEngine().GetSubsystem<RenderSystem>();
}

LightDesc Light::Desc() const {
    LightDesc d;
    d.kind = kind;
    d.position = Owner().Position();
    d.direction = (Owner().Rotation() * Vec3::Forward()).Normalized();
    d.color = color;
    d.intensity = intensity;
    d.range = range;
    d.ambient = ambient;
    return d;
}

void Light::Describe(ClassInfo<Light>& c) {
    c.Field("kind", &Light::kind);
    c.Field("color", &Light::color);
    c.Field("intensity", &Light::intensity);
    c.Field("range", &Light::range);
    c.Field("ambient", &Light::ambient);
}

}  // namespace qv
