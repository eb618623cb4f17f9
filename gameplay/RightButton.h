#pragma once
/// The start button of the opening scene. Its press plays the button's effect and sound, and
/// 1.6 s later the run begins: at the level of the stored checkpoint, or at the first level when
/// the run is fresh. The button works once.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace qv {
class ParticleSystem;
}

class RightButton : public qv::Behaviour {
  public:
    /// Scaled seconds between the press and the load, so the press effect can play.
    static constexpr float kBeginDelay = 1.6f;

    qv::Ref<qv::ParticleSystem> particle;  ///< played when the button is pressed
    std::string firstLevel;                ///< name of the first level of a run
    bool pressed = false;                  ///< the button has been pressed

    /// Bound to the button's press: effect, sound, and "Begin" 1.6 s later; only the first press counts.
    void PlayClick();
    /// Loads the stored "checkpointLevel", or `firstLevel` when it is 0 or is no level of the
    /// build list (an index from an older build or a damaged store: one log line, the stored
    /// value stays). Reached as the delayed call "Begin".
    void Begin();
    /// The accepted press shows at once: the button turns inactive and its label reads "loading".
    void ShowPressed();

    /// Loads the localised strings, as every screen with localised labels does when created.
    void Awake() override;

    static void Describe(qv::ClassInfo<RightButton>& c);
};
