#pragma once
/// The particle effect (component class "ParticleSystem"): a logical model that knows whether
/// it plays, on scaled time; the emission settings are for the desktop renderer, which draws
/// particles from them. A looping effect plays until stopped; otherwise it plays for `duration`.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

class ParticleSystem : public Component {
  public:
    // Level data.
    float duration = 1;  ///< seconds of scaled time one play lasts (unless looping)
    bool loop = false;
    bool playOnAwake = true;  ///< plays whenever the effect becomes active and enabled
    // Emission, for drawing.
    float rate = 10;         ///< particles per second
    float lifetime = 1;      ///< seconds a particle lives
    float startSpeed = 1;    ///< units per second
    float startSize = 0.1f;  ///< units
    Color startColor;

    static void Describe(ClassInfo<ParticleSystem>& c);

    /// Starts a play now; a playing effect goes on undisturbed.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Scaled seconds since the current play began (for drawing); 0 when not playing.
    double Elapsed() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool playing_ = false;
    double start_ = 0;
};

}  // namespace qv
