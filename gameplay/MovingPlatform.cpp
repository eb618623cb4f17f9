/*
 * Each update compares the distance left to the current end with the length of one step, then
 * either moves along the direction that Start computed or handles the arrival.
 */
#include "gameplay/MovingPlatform.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

void MovingPlatform::Start() {
    startPosition = Owner().Position();
    direction = (endPosition - startPosition).Normalized();
}

void MovingPlatform::Update() {
    const float dt = static_cast<float>(qv::Time().deltaTime);
    const qv::Vec3 at = Owner().Position();
    const float d = (endPosition - at).Length();
    const float s = direction.Length() * dt * speed;
    // With speed 3 and a 0.02 s frame the step is 0.06, so a platform 0.05 from its end turns or
    // resets here instead of overshooting.
    if (d < s) {
        if (mode == PlatformMode::reset) {
            Owner().SetPosition(startPosition);
        } else {
            std::swap(startPosition, endPosition);
            direction = -direction;
        }
        return;
    }
    Owner().Translate(direction * dt * speed, qv::Space::World);
}

void MovingPlatform::Describe(qv::ClassInfo<MovingPlatform>& c) {
    c.Field("speed", &MovingPlatform::speed);
    c.Field("mode", &MovingPlatform::mode);
    c.Field("endPosition", &MovingPlatform::endPosition);
}
