#pragma once
/// The warning a timed trap gives: in the last `lead` seconds before the pending call `method` of
/// a behaviour on its object (the spikes' "Snap", the flames' "Trigger"), the trap glints and
/// sparks, brighter as the moment nears. It only reads the trap's timer and only draws, so no
/// timing changes.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Graphics.h"

class TrapTell : public qv::Behaviour {
  public:
    std::string method;                  ///< the trap's call to warn of
    float lead = 0.6f;                   ///< seconds of warning before it
    qv::Color color{1, 0.55f, 0.2f, 1};  ///< the glint's light
    qv::Vec3 offset{0, 0.6f, -0.7f};     ///< where it shines, from the object

    void Update() override;

    static void Describe(qv::ClassInfo<TrapTell>& c);
};
