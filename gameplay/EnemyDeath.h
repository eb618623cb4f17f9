#pragma once
/// The knight's sword volume. Its scene object is active only during a strike; what it does to a
/// skeleton it touches belongs to the skeleton's side.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class EnemyDeath : public qv::Behaviour {
  public:
    static void Describe(qv::ClassInfo<EnemyDeath>& c);
};
