#pragma once
/// The desktop's audio backend on SDL2_mixer: mirrors the engine's audio timeline. Looping main
/// clips play on the music volume, everything else on the effects volume; a voice's spatial
/// blend becomes panning and distance fading from the listener (the camera), kept up to date
/// while the voice and the listener move. Every channel plays with headroom and a peak limiter
/// on the master bus gives the level back, so the mix never clips. A machine with no audio
/// device runs silent after one log line.
#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "platform/desktop/MediaLibraries.h"

namespace qv::desktop {

class MixerAudio final : public AudioBackend {
  public:
    static constexpr int kChannels = 32;

    /// Opens SDL2_mixer and the audio device at once.
    MixerAudio();
    /// Opens nothing yet: voices asked to start wait, as held ones do, until OpenDevice.
    struct Later {};
    explicit MixerAudio(Later) {}
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// Opens SDL2_mixer and the audio device (once), then starts the waiting voices unless they
    /// are held. Without either the game runs silent after one log line.
    void OpenDevice();
    /// False when no device opened (everything is then silent and does nothing).
    bool IsOpen() const { return open_; }

    /// Channel gain before the master bus: room for four full-scale sounds at once.
    static constexpr float kHeadroom = 0.25f;
    /// The limiter's make-up gain (undoes the headroom for a lone sound) and its ceiling.
    static constexpr float kMakeUp = 1 / kHeadroom;
    static constexpr float kCeiling = 0.89f;  // -1 dBFS

    /// Gain of a positional sound `distance` units from the listener in the plane of play:
    /// full within kNear, then falling as kNear / distance, silent from kFar on.
    static float DistanceGain(float distance);
    static constexpr float kNear = 5;
    static constexpr float kFar = 40;
    /// A loop at least this long that is not positional (the music) is streamed from its file:
    /// converted whole to the device's format, a 16 s loop holds 2.8 MB while it plays.
    static constexpr float kStreamSeconds = 8;

    void Start(const AudioVoice& voice) override;
    void Stop(uint64_t voiceId) override;
    void SetPaused(bool paused) override;
    void Place(uint64_t voiceId, Vec3 position) override;

    /// While held, voices asked to start wait (placed as they move, dropped when stopped) and
    /// start on release: the window's first picture does not wait for a level's music to load.
    void HoldStarts(bool hold);

    /// The listener moves: every positional channel is placed again.
    void SetListener(Vec3 position);
    /// Volumes 0..1; `muted` silences both without forgetting them.
    void SetVolumes(float music, float effects, bool muted);

    /// The sound file of each voice the mixer is playing now (tests and diagnostics).
    std::vector<std::string> PlayingFiles() const;
    /// Hears every block of the finished mix (interleaved stereo 16-bit samples) on the audio
    /// thread, after the limiter; for pacing and checking a rendered mix. Empty: none.
    using MixWatcher = std::function<void(const int16_t* samples, int count)>;
    void SetMixWatcher(MixWatcher watcher);
    /// The limiter: `samples` (interleaved, `count` of them) made up by kMakeUp and held under
    /// kCeiling, with `gain` the running gain it carries from block to block.
    static void Limit(int16_t* samples, int count, float& gain);

  private:
    struct Playing {
        uint64_t voice = 0;
        std::string file;
        bool music = false;
        float volume = 1;
        float blend = 0;  ///< spatial blend
        Vec3 position;    ///< where the voice's source is
    };
    Mix_Chunk* ChunkOf(const std::string& file);
    /// Frees a long clip's samples when no channel plays it any more.
    void ReleaseIfIdle(const std::string& file);
    /// Plays `voice` on the mixer's one music stream, read from its file as it plays; false
    /// when the stream is taken or the file does not open as one.
    bool StartStream(const AudioVoice& voice);
    void StopStream();
    void ApplyStreamVolume();
    void ApplyVolume(int channel);
    void ApplySpace(int channel);
    static void PostMix(void* self, Uint8* stream, int bytes);

    void OpenLibraryAndDevice();
    void StartWaiting();

    const MixerLibrary* mix_ = nullptr;  ///< null: SDL2_mixer does not open, and the game runs silent
    bool tried_ = false;                 ///< OpenDevice was called
    bool open_ = false;
    bool ownsAudio_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  ///< nullptr: the file did not load (logged once)
    Playing channels_[kChannels];
    Vec3 listener_;
    float music_ = 1, effects_ = 1;
    bool muted_ = false;
    bool limited_ = false;  ///< the device takes 16-bit samples, so the limiter runs
    float limiterGain_ = kMakeUp;
    MixWatcher watcher_;
    Mix_Music* stream_ = nullptr;
    Playing streamed_;  ///< the voice on the stream
    bool holding_ = false;
    std::vector<AudioVoice> held_;
};

}  // namespace qv::desktop
