/*
 * Gathers the active scene into one FrameDescription per presented picture and submits it to the
 * backend. OnStage first notes scene changes, then stops early if no picture follows or the
 * backend wants none. Gather walks the active objects, turning components into values through the
 * Add helpers, and then layers on decorations, a fallback light, the canvas, the fade, feedback
 * effects and debug lines, in an order that matters. DrawnPieces reuses the mesh path for a single
 * figure.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/CanvasGather.h"
#include "engine/render/Decoration.h"
#include "engine/render/Feedback.h"
#include "engine/render/PartMotion.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/DebugDraw.h"
#include "engine/ui/TextLabels.h"
#include "engine/ui/UiEventSystem.h"

namespace qv {
namespace {

// Accepts null, so the result of a failed ComponentCast can be passed straight in.
template <class T>
bool Live(const T* c) {
    return c && c->Enabled() && !c->IsDestroyed();
}

// A null fx leaves the jolts out, and now is then unused.
void AddMesh(const SceneObject& o, const MeshRenderer& r, const Feedback* fx, double now,
             std::vector<MeshInstance>& out) {
    MeshInstance m;
    m.shape = r.shape;
    m.mesh = r.mesh;
    // The unit plane has no height; the unit capsule is twice as tall as it is wide.
    Vec3 size = r.size;
    // A plane's size.y is ignored. A capsule of size {1, 2, 1} gets a y scale of 1, which on the
    // two-unit-tall primitive draws it 2 high.
    if (r.shape == PrimitiveShape::Plane) size.y = 1;
    if (r.shape == PrimitiveShape::Capsule) size.y *= 0.5f;
    // The centre offset sits inside the object's transform, so it turns and scales with the
    // object.
    m.world = Mat4::Trs(o.Position(), o.Rotation(), o.LossyScale()) * Mat4::Trs(r.center, Quat(), size);
    // Drawn-only motion of the figure's parts, the innermost part's first.
    for (const SceneObject* x = &o; x; x = x->Parent())
        for (const auto& c : x->Components())
            if (const auto* motion = ComponentCast<const PartMotion>(c.get()); Live(motion))
                m.world = motion->WorldMotion() * m.world;
    // Jolts of the object and its ancestors add up. The sum is multiplied on last, as a shift in
    // world space, so neither part motion nor the object's scale bends it.
    if (fx && fx->Jolting()) {
        Vec3 jolt;
        for (const SceneObject* x = &o; x; x = x->Parent()) jolt += fx->JoltOf(x->InstanceId(), now);
        m.world = Mat4::Trs(jolt, Quat(), Vec3::One()) * m.world;
    }
    m.color = r.material.color;
    m.emission = r.material.emission;
    m.texture = r.material.texture;
    m.surface = r.material.surface;
    m.castShadow = r.castShadow;
    m.object = o.Name();
    out.push_back(std::move(m));
}

void AddPieces(const SceneObject& o, std::vector<MeshInstance>& out) {
    // An inactive object ends the descent here, so its children are left out too.
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
        if (const auto* r = ComponentCast<const MeshRenderer>(c.get()); Live(r))
            AddMesh(o, *r, nullptr, 0, out);
    for (size_t i = 0; i < o.ChildCount(); ++i) AddPieces(*o.Child(i), out);
}

/// Small glowing balls standing in for an effect's particles: a fixed pattern per particle
/// index, so the same frame always looks the same (headless or not).
void AddParticles(const SceneObject& o, const ParticleSystem& p, FrameDescription& out) {
    // Both rate and lifetime are divisors below, so zero or negative values must leave here.
    if (!p.IsPlaying() || p.rate <= 0 || p.lifetime <= 0) return;
    const double elapsed = p.Elapsed();
    // Rate 20 with lifetime 1.5 gives 30 balls; rate 100 with lifetime 1 would give 100 and is
    // held to 48.
    const int count = std::min(48, static_cast<int>(std::ceil(p.rate * p.lifetime)));
    const Vec3 origin = o.Position();
    for (int i = 0; i < count; ++i) {
        const double born = i / static_cast<double>(p.rate);
        if (born > elapsed) break;
        // Each index is reused once per lifetime. At rate 10 and lifetime 2, ball 5 is born at
        // 0.5; at elapsed 3 its age is 2.5 mod 2 = 0.5, so t is 0.25 and its size 85% of the
        // start. Without loop it is skipped, as 2.5 is past its one lifetime.
        const double age = std::fmod(elapsed - born, static_cast<double>(p.lifetime));
        if (!p.loop && elapsed - born > p.lifetime) continue;
        const float t = static_cast<float>(age / p.lifetime);
        const float a = static_cast<float>(i) * 2.39996f;  // golden angle spreads them evenly
        const Vec3 dir = Vec3{std::cos(a) * 0.6f, 1.0f, std::sin(a) * 0.6f}.Normalized();
        const Vec3 pos = origin + dir * (p.startSpeed * static_cast<float>(age) * 0.5f);
        const float size = p.startSize * (1.0f - 0.6f * t);
        MeshInstance m;
        m.shape = PrimitiveShape::Sphere;
        m.world = Mat4::Trs(pos, Quat(), Vec3{size, size, size});
        const float fade = p.startColor.a * (1.0f - t);
        m.color = Color{p.startColor.r, p.startColor.g, p.startColor.b, 1};
        // The ball's colour stays opaque; the fade shows in the glow, which falls to nothing as t
        // nears 1.
        m.emission = Color{p.startColor.r * fade, p.startColor.g * fade, p.startColor.b * fade, 1};
        m.object = o.Name();
        out.meshes.push_back(std::move(m));
    }
}

void AddWorldText(const SceneObject& o, const TextMesh& t, FrameDescription& out) {
    if (t.text.empty()) return;
    WorldText w;
    w.position = o.Position();
    w.text = t.text;
    w.color = t.color;
    // A font unit is a tenth of a world unit at character size 1; 13 is the usual default size.
    w.worldHeight =
        t.characterSize * static_cast<float>(t.fontSize > 0 ? t.fontSize : 13) * 0.1f * o.LossyScale().y;
    w.object = o.Name();
    out.worldTexts.push_back(std::move(w));
}

}  // namespace

std::vector<MeshInstance> DrawnPieces(const SceneObject& figure) {
    std::vector<MeshInstance> out;
    AddPieces(figure, out);
    return out;
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // backend_ is never left null, which lets OnStage and Backend() use it unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

Vec2 RenderSystem::Screen() const {
    if (const UiEventSystem* ui = Engine::Get().FindSubsystem<UiEventSystem>()) return ui->ScreenSize();
    return {1280, 720};
}

void RenderSystem::OnStage(Stage) {
    // Scene changes are noted every frame, drawn or not, so a fade is timed by frames.
    const Engine& e = Engine::Get();
    // Scenes are told apart by name. The first one seen only sets the flag, so fadeFrom_ stays 0
    // and it shows without a fade.
    if (!sceneSeen_ || e.LoadedLevel().name != scene_) {
        if (sceneSeen_) fadeFrom_ = e.Time().frameCount;
        sceneSeen_ = true;
        scene_ = e.LoadedLevel().name;
    }
    if (!presentFollows_ || !backend_->WantsFrames()) return;
    backend_->Submit(Gather(Screen()));
}

FrameDescription RenderSystem::Gather(Vec2 screen) {
    Engine& e = Engine::Get();
    FrameDescription out;
    out.frame = e.Time().frameCount;
    out.screen = screen;
    bool haveCamera = false;
    const Feedback* fx = e.FindSubsystem<Feedback>();
    const double now = e.Time().time;
    std::vector<const Decoration*> decorations;
    e.ForEachActive([&](SceneObject& o) {
        for (const auto& c : o.Components()) {
            const Component* comp = c.get();
            if (const auto* r = ComponentCast<const MeshRenderer>(comp); Live(r)) {
                // The first live camera in walk order wins; later ones add nothing to the view.
                AddMesh(o, *r, fx, now, out.meshes);
            } else if (const auto* cam = ComponentCast<const Camera>(comp); Live(cam) && !haveCamera) {
                out.camera = cam->View(screen);
                haveCamera = true;
            } else if (const auto* l = ComponentCast<const Light>(comp); Live(l)) {
                out.lights.push_back(l->Desc());
            } else if (const auto* p = ComponentCast<const ParticleSystem>(comp); Live(p)) {
                AddParticles(o, *p, out);
            } else if (const auto* t = ComponentCast<const TextMesh>(comp); Live(t)) {
                AddWorldText(o, *t, out);
            } else if (const auto* d = ComponentCast<const Decoration>(comp); Live(d)) {
                decorations.push_back(d);
            }
        }
    });
    // Run after the walk, so each decoration gets a frame already holding all the scene's meshes
    // and lights, whatever the object order.
    for (const Decoration* d : decorations) d->Decorate(out);
    // Checked before the feedback effects are added, so a passing glow in an unlit scene comes on
    // top of this light and does not switch it off.
    if (out.lights.empty()) {
        // An unlit scene would be black; a soft light from the upper left keeps shapes readable.
        LightDesc sun;
        sun.direction = Vec3{0.4f, -0.8f, 0.45f}.Normalized();
        out.lights.push_back(sun);
    }
    GatherCanvas(screen, out.canvas);
    if (const RenderSystem* self = e.FindSubsystem<RenderSystem>(); self && self->fadeFrom_ > 0) {
        // The min keeps the unsigned subtraction from wrapping. For a change in frame 100, fade is
        // 1 in frame 100, 0.5 in frame 109 and 0 from frame 118 on.
        const auto since = static_cast<float>(out.frame - std::min(out.frame, self->fadeFrom_));
        out.fade = std::clamp(1.0f - since / kFadeFrames, 0.0f, 1.0f);
    }
    // Comes after the camera and canvas are filled, since the shake moves the finished view and
    // the flash has to cover the items gathered before it.
    if (fx) fx->Decorate(out, now);
    if (const DebugDraw* d = e.FindSubsystem<DebugDraw>()) out.lines = d->Lines();
    return out;
}

}  // namespace qv
