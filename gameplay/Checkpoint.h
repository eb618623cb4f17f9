#pragma once
/// A checkpoint statue. The first body to touch it lights it (shine, particles, sound) and makes
/// it the run's current checkpoint; a statue once reached stays reached for the life of its level.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace qv {
class AudioSource;
class ParticleSystem;
}  // namespace qv

class Checkpoint : public qv::Behaviour {
  public:
    qv::Ref<qv::AudioSource> audio;        ///< the statue's own audio player
    qv::Ref<qv::ParticleSystem> particle;  ///< the effect of the child "particle"
    qv::Ref<qv::SceneObject> shine;        ///< the child "shine"; active once the statue is reached

    /// Shows the statue as reached, without sound or particles and without making it current;
    /// reached as the named message "SetChecked", which may come before Start.
    void SetChecked();

    void Start() override;
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<Checkpoint>& c);
};
