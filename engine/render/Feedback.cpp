#include "engine/render/Feedback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/SceneObject.h"
#include "engine/render/FrameDescription.h"
#include "engine/render/RenderSystem.h"

namespace qv {
namespace {
constexpr size_t kMostEffects = 64;  // a burst of requests never grows without end

/// A repeatable wobble in [-1, 1] for effect `seed` at time `t`.
float Wobble(int seed, double t, float rate) {
    const double s = static_cast<double>(seed) * 1.618;
    return static_cast<float>(std::sin(t * rate * 6.283 + s) * 0.6 + std::sin(t * rate * 11.7 + 2 * s) * 0.4);
}
// Remains: the last part of their time they shrink away into the burst around them.
constexpr float kShrinkSeconds = 0.3f;
// Flung: the hop, how long the turn over backwards takes, how far back it lands.
constexpr float kHopSpeed = 3.2f, kHopGravity = 12.8f, kTopple = 0.5f, kDrift = 0.6f;
// Heap: how fast the pieces drop, and how high the pile stands.
constexpr float kHeapGravity = 16, kPileBase = 0.08f, kPileHeight = 0.18f;

Mat4 Translate(Vec3 by) {
    return Mat4::Trs(by, Quat::Identity(), Vec3::One());
}

/// `m` turned by `turn` and scaled by `scale` about `pivot`, then moved by `by`.
Mat4 About(const Mat4& m, Vec3 pivot, Quat turn, float scale, Vec3 by) {
    return Mat4::Trs(pivot + by, turn, {scale, scale, scale}) * Translate(pivot * -1.0f) * m;
}

/// Up and over backwards (against the run, to -x) about the feet at `base`, then lying there or,
/// when `lands` is false, falling on down past them.
Mat4 Flung(const Mat4& piece, Vec3 base, float age, bool lands) {
    const float u = std::min(age / kTopple, 1.0f);
    const float turn = 90 * u * u * (3 - 2 * u);
    float hop = age * (kHopSpeed - 0.5f * kHopGravity * age);
    // A body lying on its back rests on its thickness, not on the line through its middle.
    if (lands) hop = std::max(0.0f, hop) + 0.22f * std::sin(turn * kDegToRad);
    return About(piece, base, Quat::AngleAxis(turn, {0, 0, 1}), 1, {-kDrift * u, hop, 0});
}

/// Piece `index` of a figure `tallest` units high, dropping from where it stood to the pile at
/// the feet at `base`, tumbling on the way.
Mat4 Heaped(const Mat4& piece, int index, Vec3 base, float tallest, float age) {
    const Vec3 at = piece.Translation();
    const float height = std::max(0.0f, at.y - base.y);
    const float rests = kPileBase + kPileHeight * height / std::max(tallest, 0.01f);
    const float drop = std::max(0.0f, height - rests);
    const float landing = std::sqrt(2 * drop / kHeapGravity);
    const float u = landing > 0 ? std::min(age / landing, 1.0f) : 1.0f;
    const float side = Wobble(index * 7 + 3, 0.41, 1);
    const float fallen = std::min(drop, 0.5f * kHeapGravity * age * age);
    const Vec3 by{side * 0.45f * u, -fallen, -0.12f * std::fabs(side) * u};
    const float tumble = (side < 0 ? -1.0f : 1.0f) * (50 + 40 * std::fabs(Wobble(index, 0.77, 1))) * u;
    return About(piece, at, Quat::AngleAxis(tumble, {0, 0, 1}), 1, by);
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
    e.scene = Engine::Get().LoadedLevel().name;
    e.seed = static_cast<int>(effects_.size()) + static_cast<int>(Engine::Get().Time().frameCount % 97);
    if (effects_.size() >= kMostEffects) {
        jolts_ -= effects_.front().kind == Effect::Kind::Jolt;
        effects_.erase(effects_.begin());
    }
    jolts_ += e.kind == Effect::Kind::Jolt;
    effects_.push_back(std::move(e));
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

void Feedback::Remains(const SceneObject& figure, Fall how, float seconds) {
    if (!enabled_) return;
    Effect e{Effect::Kind::Remains, 0, seconds, figure.Position(), {}};
    e.fall = how;
    e.pieces = DrawnPieces(figure);
    if (!e.pieces.empty()) Add(std::move(e));
}

void Feedback::AddRemains(const Effect& e, float age, FrameDescription& frame) const {
    const float shrink = Clamp01((e.seconds - age) / kShrinkSeconds);
    float tallest = 0;
    for (const MeshInstance& p : e.pieces) tallest = std::max(tallest, p.world.Translation().y - e.at.y);
    for (size_t i = 0; i < e.pieces.size(); ++i) {
        MeshInstance m = e.pieces[i];
        m.world = e.fall == Fall::Heap ? Heaped(m.world, static_cast<int>(i), e.at, tallest, age)
                                       : Flung(m.world, e.at, age, e.fall == Fall::Flung);
        m.world = About(m.world, m.world.Translation(), Quat::Identity(), shrink, {});
        m.object = "Feedback remains";
        frame.meshes.push_back(std::move(m));
    }
}

void Feedback::Decorate(FrameDescription& frame, double now) const {
    const std::string& scene = Engine::Get().LoadedLevel().name;
    std::erase_if(effects_, [&](const Effect& e) {
        return now - e.start >= e.seconds || now < e.start || e.scene != scene;
    });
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
            case Effect::Kind::Remains:
                AddRemains(e, age, frame);
                break;
        }
    }
}

}  // namespace qv
