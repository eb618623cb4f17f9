#pragma once
/// A trap that snaps shut: `Snap` switches its kill volume on and plays its default clip,
/// `Recover` switches the volume off.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Snaptrap : public qv::Behaviour {
  public:
    qv::Ref<qv::SceneObject> death;  ///< the trap's kill volume

    void Snap();
    void Recover();

    static void Describe(qv::ClassInfo<Snaptrap>& c);
};
