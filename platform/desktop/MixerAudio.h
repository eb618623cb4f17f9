#pragma once
/// The desktop's audio backend on SDL2_mixer: mirrors the engine's audio timeline. Looping main
/// clips play on the music volume, everything else on the effects volume; a voice's spatial
/// blend becomes panning and distance fading from the listener (the camera). A machine with no
/// audio device runs silent after one log line.
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace qv::desktop {

class MixerAudio final : public AudioBackend {
  public:
    static constexpr int kChannels = 32;

    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// False when no device opened (everything is then silent and does nothing).
    bool IsOpen() const { return open_; }

    void Start(const AudioVoice& voice) override;
    void Stop(uint64_t voiceId) override;
    void SetPaused(bool paused) override;

    void SetListener(Vec3 position) { listener_ = position; }
    /// Volumes 0..1; `muted` silences both without forgetting them.
    void SetVolumes(float music, float effects, bool muted);

    /// The sound file of each voice the mixer is playing now (tests and diagnostics).
    std::vector<std::string> PlayingFiles() const;

  private:
    struct Playing {
        uint64_t voice = 0;
        std::string file;
        bool music = false;
        float volume = 1;
    };
    Mix_Chunk* ChunkOf(const std::string& file);
    void ApplyVolume(int channel);

    bool open_ = false;
    bool ownsAudio_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  ///< nullptr: the file did not load (logged once)
    Playing channels_[kChannels];
    Vec3 listener_;
    float music_ = 1, effects_ = 1;
    bool muted_ = false;
};

}  // namespace qv::desktop
