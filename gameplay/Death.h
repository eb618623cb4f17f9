#pragma once
/// A kill volume: the knight dies when it enters it. Traps and skeletons switch such volumes on and off.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Death : public qv::Behaviour {
  public:
    /// Calls Kill() on the entering body's CharacterMover, when it has one.
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<Death>& c);
};
