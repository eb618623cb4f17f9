#pragma once
/// A gate that opens and closes on request. "gateopen" plays with a looping sound until its
/// event `OnOpened`; "gateclose" plays from where an opening stands, and its event
/// `PlayCloseAudio` marks the moment it shuts. `Open` does not turn a closing gate around.
#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace qv {
struct AudioClip;
}

class Gate : public qv::Behaviour {
  public:
    using Clip = std::shared_ptr<const qv::AudioClip>;

    Clip open;               ///< looped while the gate opens
    Clip close;              ///< once, when the gate shuts
    bool startOpen = false;  ///< open when the level starts

    void Open();
    void Close();
    /// Clip event at the end of the opening.
    void OnOpened();
    /// Clip event at the moment the gate shuts.
    void PlayCloseAudio();

    void Awake() override;

    static void Describe(qv::ClassInfo<Gate>& c);
};
