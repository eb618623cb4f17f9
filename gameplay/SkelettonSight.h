#pragma once
/// A skeleton's sight volume, on a direct child of the skeleton. The knight entering it starts
/// the wind-up; the knight moving inside it (by more than a hair) marks `playerMoved`, which a
/// waiting skeleton answers with a new wind-up.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class Skeletton;

class SkelettonSight : public qv::Behaviour {
  public:
    /// Squared distance below which two knight positions count as the same (the knight stood still).
    static constexpr float kMovedTolerance = 9.9999994e-11f;

    qv::Ref<Skeletton> bob;  ///< the parent's skeleton, looked up when started
    qv::Vec3 lastPlayerPos;  ///< the knight's position when last seen moving

    void Start() override;
    void OnTriggerEnter(qv::Collider& other) override;
    void OnTriggerStay(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<SkelettonSight>& c);
};
