#pragma once
/// A moving platform that carries the knight. For now only what the knight reads while riding
/// it: the unit direction of travel and the speed. It does not move yet.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

class MovingPlatform : public qv::Behaviour {
  public:
    float speed = 1;     ///< units per second along the path
    qv::Vec3 direction;  ///< unit vector of travel

    /// The unit vector of travel.
    qv::Vec3 Direction() const { return direction; }

    static void Describe(qv::ClassInfo<MovingPlatform>& c);
};
