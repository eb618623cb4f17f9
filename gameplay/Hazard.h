#pragma once
/// A hazard that acts periodically once triggered: its kill volume is on while its default clip
/// plays; the clip's closing event `Finish` switches it off and calls `Trigger` again `period`
/// seconds later, so the period runs from the end of one action to the start of the next.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Hazard : public qv::Behaviour {
  public:
    qv::Ref<qv::SceneObject> Death;  ///< the hazard's kill volume
    float period = 0;                ///< seconds from the end of one action to the start of the next

    /// One action: kill volume on, default clip, sound.
    void Trigger();
    /// Clip event at the end of an action: volume off, the next action after `period`.
    void Finish();

    static void Describe(qv::ClassInfo<Hazard>& c);
};
