/*
 * Turns an animation clip's time and weight into a world matrix that swings and lifts a figure's
 * part, reading them from the nearest Animation found upwards from the part, itself included.
 */
#include "engine/render/PartMotion.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"

namespace qv {
namespace {

const Animation* FigureAnimation(const SceneObject& part) {
    for (const SceneObject* o = &part; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (const auto* a = ComponentCast<const Animation>(c.get())) return a;
    }
    return nullptr;
}

}  // namespace

Mat4 PartMotion::WorldMotion() const {
    const Animation* anim = FigureAnimation(Owner());
    if (!anim || clip.empty() || !anim->GetClip(clip)) return Mat4();
    const float weight = anim->GetWeight(clip);
    if (weight <= 0) return Mat4();
    // t is in radians, one cycle being 2 pi. With weight 0.5, angle 10, swing 20, bob 0.2, cycles
    // 1 and phase 0, a normalized time of 0.25 gives a sine of 1: a turn of 15 degrees and a lift
    // of 0.1.
    const float t = (anim->GetNormalizedTime(clip) * cycles + phase) * 2 * kPi;
    const float degrees = weight * (angle + swing * std::sin(t));
    const float lift = weight * bob * std::fabs(std::sin(t));
    const SceneObject& o = Owner();
    const Vec3 pivot = o.Position();
    // The axis goes to world space because the result multiplies matrices that already place
    // pieces in the world.
    const Vec3 worldAxis = (o.Rotation() * axis).Normalized();
    const Quat turn = Quat::AngleAxis(degrees, worldAxis);
    // Turn about the pivot, then lift: T(pivot + lift) * R * T(-pivot).
    return Mat4::Trs(pivot + Vec3{0, lift, 0}, turn, Vec3::One()) *
           Mat4::Trs(pivot * -1.0f, Quat(), Vec3::One());
}

void PartMotion::Describe(ClassInfo<PartMotion>& c) {
    c.Field("clip", &PartMotion::clip);
    c.Field("axis", &PartMotion::axis);
    c.Field("angle", &PartMotion::angle);
    c.Field("swing", &PartMotion::swing);
    c.Field("cycles", &PartMotion::cycles);
    c.Field("phase", &PartMotion::phase);
    c.Field("bob", &PartMotion::bob);
}

}  // namespace qv
