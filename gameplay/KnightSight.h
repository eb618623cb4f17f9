#pragma once
/// The knight's sight volume, on a direct child of the knight: a skeleton entering it makes the
/// knight strike. Who wins an encounter follows from the sizes of the two sights.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class CharacterMover;

class KnightSight : public qv::Behaviour {
  public:
    qv::Ref<CharacterMover> player;  ///< the parent's controller, looked up when started

    void Start() override;
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<KnightSight>& c);
};
