#pragma once
/// The skeleton enemy. For now only the reset flag the knight's death sets on every skeleton,
/// which sends a skeleton back to patrolling.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Skeletton : public qv::Behaviour {
  public:
    bool resetFlag = false;  ///< set by the knight's death; the skeleton returns to patrolling

    static void Describe(qv::ClassInfo<Skeletton>& c);
};
