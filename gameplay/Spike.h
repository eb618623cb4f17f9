#pragma once
/// Spikes that shoot out and withdraw. `Snap` switches the kill volume on and plays "SpikeSnap";
/// the clip's event `PlaySnapAudio` marks the end of the travel (spikes out, volume off); `Recover`
/// plays "SpikeRecover" with a looping sound, whose event `OnRecovered` makes them ready again.
#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace qv {
struct AudioClip;
}

class Spike : public qv::Behaviour {
  public:
    using Clip = std::shared_ptr<const qv::AudioClip>;

    Clip snap;                       ///< once, when the spikes reach the end of their travel
    Clip recover;                    ///< looped while they withdraw
    qv::Ref<qv::SceneObject> death;  ///< kill volume, active while they shoot out
    bool isDown = false;             ///< out: from the end of the snap to the end of the recovery

    /// Refused while the spikes are out.
    void Snap();
    void Recover();
    /// Clip event at the end of the snap.
    void PlaySnapAudio();
    /// Clip event at the end of the recovery.
    void OnRecovered();

    void Awake() override;

    static void Describe(qv::ClassInfo<Spike>& c);
};
