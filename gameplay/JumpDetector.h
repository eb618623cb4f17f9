#pragma once
/// A jump volume: the knight jumps where it enters it.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class JumpDetector : public qv::Behaviour {
  public:
    /// Calls Jump() on the entering body's CharacterMover, when it has one.
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<JumpDetector>& c);
};
