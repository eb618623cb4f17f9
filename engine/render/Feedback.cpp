#include "engine/render/Feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/render/FrameDescription.h"

namespace qv {
namespace {
constexpr size_t kMostEffects = 64;  // a burst of requests never grows without end

/// A repeatable wobble in [-1, 1] for effect `seed` at time `t`.
float Wobble(int seed, double t, float rate) {
    const double s = static_cast<double>(seed) * 1.618;
    return static_cast<float>(std::sin(t * rate * 6.283 + s) * 0.6 + std::sin(t * rate * 11.7 + 2 * s) * 0.4);
}
}  // namespace

void Feedback::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        effects_.clear();
        jolts_ = 0;
    }
}

void Feedback::Add(Effect e) {
    if (!enabled_ || e.seconds <= 0) return;
    e.start = Engine::Get().Time().time;
    e.seed = static_cast<int>(effects_.size()) + static_cast<int>(Engine::Get().Time().frameCount % 97);
    if (effects_.size() >= kMostEffects) {
        jolts_ -= effects_.front().kind == Effect::Kind::Jolt;
        effects_.erase(effects_.begin());
    }
    jolts_ += e.kind == Effect::Kind::Jolt;
    effects_.push_back(e);
}

void Feedback::Shake(float strength, float seconds) {
    Add({Effect::Kind::Shake, 0, seconds, {}, {}, strength});
}
void Feedback::Flash(Color color, float seconds) {
    Add({Effect::Kind::Flash, 0, seconds, {}, color});
}
void Feedback::Puff(Vec3 at, Color color, int count, float seconds) {
    for (int i = 0; i < count; ++i) Add({Effect::Kind::Puff, 0, seconds, at, color, static_cast<float>(i)});
}
void Feedback::Glow(Vec3 at, Color color, float intensity, float seconds) {
    Add({Effect::Kind::Glow, 0, seconds, at, color, intensity});
}

void Feedback::Jolt(const SceneObject& object, float strength, float seconds) {
    Effect e{Effect::Kind::Jolt, 0, seconds, {}, {}, strength};
    e.object = object.InstanceId();
    Add(e);
}

Vec3 Feedback::JoltOf(uint64_t object, double now) const {
    Vec3 moved;
    for (const Effect& e : effects_) {
        if (e.kind != Effect::Kind::Jolt || e.object != object || now < e.start || now - e.start >= e.seconds)
            continue;
        // A quick rattle, mostly sideways, with a little hop.
        const float left = 1 - static_cast<float>(now - e.start) / e.seconds;
        const float a = e.amount * left;
        moved += Vec3{Wobble(e.seed, now, 19), 0.4f * std::fabs(Wobble(e.seed + 3, now, 23)), 0} * a;
    }
    return moved;
}

void Feedback::Decorate(FrameDescription& frame, double now) const {
    std::erase_if(effects_, [&](const Effect& e) { return now - e.start >= e.seconds || now < e.start; });
    jolts_ = static_cast<int>(std::count_if(effects_.begin(), effects_.end(),
                                            [](const Effect& e) { return e.kind == Effect::Kind::Jolt; }));
    for (const Effect& e : effects_) {
        const float age = static_cast<float>(now - e.start);
        const float left = 1 - age / e.seconds;  // 1 at the start, 0 at the end
        switch (e.kind) {
            case Effect::Kind::Shake: {
                const float a = e.amount * left * left;
                frame.camera.position += Vec3{Wobble(e.seed, now, 13), Wobble(e.seed + 7, now, 17), 0} * a;
                break;
            }
            case Effect::Kind::Flash: {
                CanvasItem cover;
                cover.rect = {{0, 0}, frame.screen};
                cover.color = e.color;
                cover.color.a *= left;
                cover.object = "Feedback flash";
                frame.canvas.push_back(cover);
                break;
            }
            case Effect::Kind::Puff: {
                // Each puff leaves on its own slant, rising, growing and thinning as it goes.
                const float side = Wobble(e.seed * 5 + static_cast<int>(e.amount) * 3, 0.37 * e.amount, 1);
                const Vec3 at = e.at + Vec3{side * 0.6f * age / e.seconds, 0.5f * age, -0.2f};
                MeshInstance m;
                m.shape = PrimitiveShape::Sphere;
                const float size = 0.12f + 0.25f * (1 - left);
                m.world = Mat4::Trs(at, Quat::Identity(), {size, size, size});
                m.color = e.color;
                m.color.a *= left;
                m.object = "Feedback dust";
                frame.meshes.push_back(m);
                break;
            }
            case Effect::Kind::Jolt:
                break;  // drawn where the object's meshes are gathered
            case Effect::Kind::Glow: {
                LightDesc l;
                l.kind = LightKind::Point;
                l.position = e.at;
                l.color = e.color;
                l.intensity = e.amount * left;
                l.range = 6;
                frame.lights.push_back(l);
                break;
            }
        }
    }
}

}  // namespace qv
