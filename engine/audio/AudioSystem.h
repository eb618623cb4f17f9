#pragma once
/// The audio timeline's driver and its output. Every audio player advances at Stage::Audio on
/// scaled time; an AudioBackend hears each voice start and end and plays what the timeline says
/// (null by default; the desktop front end plugs in its mixer).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"

namespace qv {

class AudioSource;

/// One sound the timeline plays: a player's main clip or a one-shot.
struct AudioVoice {
    uint64_t id = 0;  ///< unique for the run; Stop names it
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    bool loop = false;  ///< main clip with the loop flag set (one-shots never loop)
    bool oneShot = false;
    float spatialBlend = 0;  ///< 0 fully non-spatial .. 1 fully positional
    Vec3 position;           ///< the player's world position when the voice started (Place follows it)
};

/// Output of the timeline. Called on the frame loop; it must not call back into audio players.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Start(const AudioVoice& voice) = 0;
    /// The voice ends: stopped by the game, or its clip ran out on the timeline (a looping main
    /// clip whose loop flag was cleared ends at the end of its current pass).
    virtual void Stop(uint64_t voiceId) = 0;
    /// The timeline froze (time scale 0) or runs again.
    virtual void SetPaused(bool paused) { (void)paused; }
    /// Where a positional voice's player is now (each audio stage while it plays), so the sound
    /// follows its source.
    virtual void Place(uint64_t voiceId, Vec3 position) { (void)voiceId, (void)position; }
};

class NullAudioBackend final : public AudioBackend {
  public:
    void Start(const AudioVoice&) override {}
    void Stop(uint64_t) override {}
};

/// Made on first use by Engine::GetSubsystem<AudioSystem>().
class AudioSystem final : public Subsystem {
  public:
    AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}
    std::vector<Stage> Stages() const override { return {Stage::Audio}; }
    void OnStage(Stage stage) override;

    /// Replaces the output (nullptr: the null backend). Voices already playing are not replayed.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *backend_; }

    void Add(AudioSource& source) { sources_.emplace_back(&source); }
    uint64_t NextVoiceId() { return ++lastVoice_; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    uint64_t lastVoice_ = 0;
    bool paused_ = false;
};

}  // namespace qv
