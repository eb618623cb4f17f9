#pragma once
/// The goal object of the last level: the knight touching it wins the run.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Quorvel : public qv::Behaviour {
  public:
    /// Sends "Victory" to the entering body's object when it carries a CharacterMover.
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<Quorvel>& c);
};
