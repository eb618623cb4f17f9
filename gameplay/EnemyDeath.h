#pragma once
/// The knight's sword volume, referenced by the knight's `enemyDeath` and active only during a
/// strike: any skeleton it touches is killed.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class EnemyDeath : public qv::Behaviour {
  public:
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<EnemyDeath>& c);
};
