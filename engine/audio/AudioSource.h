#pragma once
/// The audio player (component class "AudioSource"). Its state is a logical timeline on scaled
/// time, advanced at Stage::Audio, so headless and desktop runs agree; the AudioSystem's backend
/// only mirrors it. The main clip ends after its length unless `loop` is set; one-shots end
/// after their own length and never loop. "Is playing" covers the main clip and the one-shots;
/// Stop stops both. A source that is not active and enabled plays nothing.
#include <memory>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace qv {

class AudioSource : public Component {
  public:
    using ClipRef = std::shared_ptr<const AudioClip>;

    // Level data.
    ClipRef clip;             ///< the main clip
    bool loop = false;        ///< main clip only; clearing it lets the current pass finish
    float spatialBlend = 0;   ///< 0 fully non-spatial .. 1 fully positional
    float volume = 1;         ///< 0..1
    bool playOnAwake = true;  ///< plays the main clip whenever the source becomes active and enabled

    static void Describe(ClassInfo<AudioSource>& c);

    /// (Re)starts the main clip from its beginning; cancels a delayed start.
    void Play();
    /// Starts the main clip after `seconds` of scaled time (not playing meanwhile); a playing
    /// main clip stops now.
    void PlayDelayed(float seconds);
    /// Stops the main clip, the one-shots and a delayed start.
    void Stop();
    /// Plays `oneShot` once over whatever plays (volume × volumeScale). Null is one log line.
    void PlayOneShot(ClipRef oneShot, float volumeScale = 1);
    bool IsPlaying() const { return main_.id != 0 || !oneShots_.empty(); }
    /// A delayed start is pending.
    bool IsScheduled() const { return scheduled_; }

    const ClipRef& Clip() const { return clip; }
    /// A different clip stops the main clip (the one-shots go on).
    void SetClip(ClipRef c);

    /// Scaled seconds into the main clip's current pass; 0 when it is not playing.
    double MainTime() const;

    /// Runs the timeline up to scaled time `now`: delayed starts, ends and loop passes.
    /// Called by AudioSystem.
    void Advance(double now);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Voice {
        uint64_t id = 0;  // 0: none
        ClipRef clip;
        double start = 0;  // scaled time the current pass began
    };
    bool CanPlay(const char* what) const;
    /// Tells the output where this player's voices are now.
    void PlaceVoices();
    Voice StartVoice(const ClipRef& c, double at, bool oneShot, float volumeScale);
    void EndVoice(Voice& v);

    Voice main_;
    std::vector<Voice> oneShots_;
    bool scheduled_ = false;
    double scheduledAt_ = 0;
};

}  // namespace qv
