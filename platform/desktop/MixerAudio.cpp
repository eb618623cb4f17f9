/*
 * Plays the engine's voices through SDL2_mixer. Start puts a voice on the single music stream if
 * it is a long loop without spatial blend, otherwise on one of kChannels channels with a cached
 * chunk; channels_ and streamed_ remember what each plays so that later volume, position and stop
 * calls can find it. Voices that arrive before OpenDevice, or while starts are held, wait in
 * held_. The summed mix then passes through PostMix on the audio thread, where Limit raises the
 * level again. Until a device is open, the calls only record state.
 */
#include "platform/desktop/MixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/desktop/MediaLibraries.h"

namespace qv::desktop {

MixerAudio::MixerAudio() {
    OpenDevice();
}

void MixerAudio::OpenDevice() {
    if (tried_) return;
    // Set before the attempt, so a failure is not repeated and Start can tell a device not yet
    // tried (the voice waits) from one that failed (the voice is dropped).
    tried_ = true;
    OpenLibraryAndDevice();
    if (!open_) held_.clear();
    if (!holding_) StartWaiting();
}

void MixerAudio::OpenLibraryAndDevice() {
    mix_ = Mixer();
    if (!mix_) return;  // why is logged
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // Without sound cards ALSA prints a screenful while failing; sound servers may still be
        // there, so only they are tried.
        std::error_code ec;
        const char* asked = SDL_getenv("SDL_AUDIODRIVER");
        // A driver named in the environment is respected, and the error code keeps exists from
        // throwing.
        if (!(asked && *asked) && !std::filesystem::exists("/dev/snd", ec))
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log(std::string("No audio device (") + SDL_GetError() + "): the game runs silent");
            return;
        }
        // Remembered so that the destructor shuts down the audio subsystem only if this object
        // started it.
        ownsAudio_ = true;
    }
    if (mix_->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log(std::string("No audio device (") + Mix_GetError() + "): the game runs silent");
        return;
    }
    // Has to match the size of channels_, which is indexed by the mixer's channel numbers.
    mix_->Mix_AllocateChannels(kChannels);
    open_ = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    mix_->Mix_QuerySpec(&rate, &format, &channels);
    // The format actually obtained decides. It is settled before the hook goes in, because PostMix
    // reads it, and before voices start, because it also chooses whether channels play with
    // headroom.
    limited_ = format == AUDIO_S16SYS;
    if (!limited_) Log("The audio device takes no 16-bit samples: the mix plays without its limiter");
    mix_->Mix_SetPostMix(&MixerAudio::PostMix, this);
}

void MixerAudio::PostMix(void* self, Uint8* stream, int bytes) {
    auto& me = *static_cast<MixerAudio*>(self);
    // Samples of another format are left untouched, and the watcher is not called for them.
    if (!me.limited_) return;
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = bytes / static_cast<int>(sizeof(int16_t));
    Limit(samples, count, me.limiterGain_);
    if (me.watcher_) me.watcher_(samples, count);
}

void MixerAudio::Limit(int16_t* samples, int count, float& gain) {
    // Instant attack (no sample ever passes the ceiling), a release of about 0.1 s back to the
    // make-up gain; the gain is shared by both sides so the stereo picture holds.
    constexpr float kCeilingValue = kCeiling * 32767.0f;
    constexpr float kRelease = 1.0f / (0.1f * 44100.0f);
    // Steps by left and right pairs; a lone trailing sample would be left as it is.
    for (int i = 0; i + 1 < count; i += 2) {
        const float left = samples[i], right = samples[i + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // Each frame recovers 1/4410 of the remaining way to kMakeUp, and the min guards against
        // rounding past it.
        gain = std::min(kMakeUp, gain + (kMakeUp - gain) * kRelease);
        // The ceiling is about 29163. At gain 4 a peak of 5000 becomes 20000 and passes; a peak of
        // 20000 would become 80000, so the gain drops to about 1.46 and the sample lands on 29163.
        // A silent pair never reaches the division.
        if (peak * gain > kCeilingValue) gain = kCeilingValue / peak;
        samples[i] = static_cast<int16_t>(std::lround(left * gain));
        samples[i + 1] = static_cast<int16_t>(std::lround(right * gain));
    }
}

void MixerAudio::SetMixWatcher(MixWatcher watcher) {
    // Taking the hook out waits for a mix in progress, so the watcher never changes under it.
    if (open_) mix_->Mix_SetPostMix(nullptr, nullptr);
    watcher_ = std::move(watcher);
    // Hooked again even for an empty watcher, because the limiter runs in the same hook.
    if (open_) mix_->Mix_SetPostMix(&MixerAudio::PostMix, this);
}

float MixerAudio::DistanceGain(float distance) {
    // Gain is 1 at 5 units, 0.5 at 10 and 0.25 at 20; it has come down to about 0.125 when the cut
    // at 40 makes it 0.
    if (distance >= kFar) return 0;
    return distance <= kNear ? 1.0f : kNear / distance;
}

MixerAudio::~MixerAudio() {
    if (open_) {
        // The order matters: the hook goes first because it uses this object, and playback halts
        // before the chunks it reads are freed. The subsystem is shut down last, after the device
        // is closed.
        mix_->Mix_SetPostMix(nullptr, nullptr);
        if (stream_) StopStream();
        mix_->Mix_HaltChannel(-1);
        for (auto& [file, chunk] : chunks_) {
            if (chunk) mix_->Mix_FreeChunk(chunk);
        }
        mix_->Mix_CloseAudio();
    }
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Resources::Locate takes the path without its extension and the extension apart, so "a/b.ogg" is
// passed as "a/b" and ".ogg". Both callers catch exceptions from here.
std::string Where(const std::string& file) {
    const std::filesystem::path p(file);
    const std::string stem = (p.parent_path() / p.stem()).generic_string();
    return Resources::Locate(stem, p.extension().string()).string();
}

}  // namespace

Mix_Chunk* MixerAudio::ChunkOf(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    try {
        const std::string where = Where(file);
        chunk = mix_->Mix_LoadWAV(where.c_str());
        if (!chunk) Log("Sound " + where + " does not load: " + Mix_GetError());
    } catch (const std::exception& e) {
        Log(std::string("Sound ") + file + " is not played: " + e.what());
    }
    // Failures are stored too, so asking again returns the null without another load attempt.
    chunks_[file] = chunk;
    return chunk;
}

void MixerAudio::ApplyVolume(int channel) {
    const Playing& p = channels_[channel];
    const float group = muted_ ? 0 : (p.music ? music_ : effects_);
    // With volume 1, effects at 0.5 and the limiter on, the gain is 0.5 * 0.25 = 0.125, which is
    // 16 of the mixer's 128 steps.
    const float gain = std::clamp(p.volume * group, 0.0f, 1.0f) * (limited_ ? kHeadroom : 1.0f);
    mix_->Mix_Volume(channel, static_cast<int>(std::lround(MIX_MAX_VOLUME * gain)));
}

void MixerAudio::ApplySpace(int channel) {
    const Playing& p = channels_[channel];
    const float blend = std::clamp(p.blend, 0.0f, 1.0f);
    // Distances are taken in the plane of play: the camera stands well in front of it.
    const Vec3 d = p.position - listener_;
    // Only the side away from the sound is turned down. For a source 6 to the right at full blend
    // pan is 0.5, giving left 127 and right 255; from 12 units on the left side is silent. A blend
    // of 0 leaves both at 255.
    const float pan = std::clamp(d.x / 12.0f, -1.0f, 1.0f) * blend;
    mix_->Mix_SetPanning(channel, static_cast<Uint8>(255 * std::min(1.0f, 1 - pan)),
                         static_cast<Uint8>(255 * std::min(1.0f, 1 + pan)));
    // Mixer distance 255 is silence, 0 full volume, linear in between.
    const float quiet = (1 - DistanceGain(std::hypot(d.x, d.y))) * blend;
    mix_->Mix_SetDistance(channel, static_cast<Uint8>(std::lround(std::clamp(quiet, 0.0f, 1.0f) * 255)));
}

void MixerAudio::Place(uint64_t voiceId, Vec3 position) {
    for (AudioVoice& v : held_)
        if (v.id == voiceId) v.position = position;
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c) {
        // An entry outlives its sound when that ends by itself, so the mixer is asked whether the
        // channel is still playing.
        if (channels_[c].voice != voiceId || !mix_->Mix_Playing(c)) continue;
        channels_[c].position = position;
        ApplySpace(c);
    }
}

void MixerAudio::SetListener(Vec3 position) {
    listener_ = position;
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c) {
        if (channels_[c].blend > 0 && mix_->Mix_Playing(c)) ApplySpace(c);
    }
}

void MixerAudio::HoldStarts(bool hold) {
    holding_ = hold;
    // Before OpenDevice the voices stay queued, since Start would only put them back; OpenDevice
    // starts them instead.
    if (!hold && tried_) StartWaiting();
}

void MixerAudio::StartWaiting() {
    std::vector<AudioVoice> waiting;
    // Swapped into a local first, because Start can append to held_ and would invalidate the
    // loop's iterators.
    waiting.swap(held_);
    for (const AudioVoice& v : waiting) Start(v);
}

void MixerAudio::Start(const AudioVoice& voice) {
    if ((tried_ && !open_) || !voice.clip || voice.clip->file.empty()) return;
    if (holding_ || !tried_) {
        held_.push_back(voice);
        return;
    }
    const bool loops = voice.loop && !voice.oneShot;
    // A false from StartStream, with the stream taken or the file not opening, falls through to an
    // ordinary channel.
    if (loops && voice.spatialBlend <= 0 && voice.clip->length >= kStreamSeconds && StartStream(voice))
        return;
    Mix_Chunk* chunk = ChunkOf(voice.clip->file);
    if (!chunk) return;
    const int channel = mix_->Mix_PlayChannel(-1, chunk, loops ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return;  // every channel busy: this sound is dropped
    channels_[channel] = {voice.id,     voice.clip->file,   loops,
                          voice.volume, voice.spatialBlend, voice.position};
    // A mixer channel keeps the volume of its previous sound, so both settings are applied after
    // the channel is known.
    ApplyVolume(channel);
    ApplySpace(channel);
}

bool MixerAudio::StartStream(const AudioVoice& voice) {
    if (stream_) return false;
    try {
        stream_ = mix_->Mix_LoadMUS(Where(voice.clip->file).c_str());
    } catch (const std::exception&) {
        return false;  // the sound's own load says why
    }
    if (stream_ && mix_->Mix_PlayMusic(stream_, -1) != 0) {
        // Freed and nulled at once, since a non-null stream_ marks the stream as taken.
        mix_->Mix_FreeMusic(stream_);
        stream_ = nullptr;
    }
    if (!stream_) return false;
    streamed_ = {voice.id, voice.clip->file, true, voice.volume, 0, voice.position};
    ApplyStreamVolume();
    return true;
}

void MixerAudio::StopStream() {
    mix_->Mix_HaltMusic();
    mix_->Mix_FreeMusic(stream_);
    stream_ = nullptr;
    streamed_ = {};
}

void MixerAudio::ApplyStreamVolume() {
    const float gain =
        std::clamp(streamed_.volume * (muted_ ? 0 : music_), 0.0f, 1.0f) * (limited_ ? kHeadroom : 1.0f);
    mix_->Mix_VolumeMusic(static_cast<int>(std::lround(MIX_MAX_VOLUME * gain)));
}

void MixerAudio::Stop(uint64_t voiceId) {
    // A voice stopped while waiting must not start on release.
    std::erase_if(held_, [&](const AudioVoice& v) { return v.id == voiceId; });
    if (!open_) return;
    if (stream_ && streamed_.voice == voiceId) StopStream();
    for (int c = 0; c < kChannels; ++c) {
        if (channels_[c].voice == voiceId && mix_->Mix_Playing(c)) {
            mix_->Mix_HaltChannel(c);
            // Copied before the entry is cleared, because ReleaseIfIdle still needs the file name
            // and must not find it on this channel.
            const Playing stopped = channels_[c];
            channels_[c] = {};
            if (stopped.music) ReleaseIfIdle(stopped.file);
        }
    }
}

void MixerAudio::ReleaseIfIdle(const std::string& file) {
    // A level's music is a few megabytes once converted to the device's format: a loop that
    // stopped gives them back, and loads again if it is played again.
    constexpr Uint32 kLongClipBytes = 1 << 20;
    for (int c = 0; c < kChannels; ++c) {
        if (channels_[c].file == file && mix_->Mix_Playing(c)) return;
    }
    const auto it = chunks_.find(file);
    // 1 << 20 bytes is about 6 s of 16-bit stereo at 44100 Hz; shorter clips stay cached.
    if (it == chunks_.end() || !it->second || it->second->alen < kLongClipBytes) return;
    mix_->Mix_FreeChunk(it->second);
    // Erased with the free, or ChunkOf would hand out the dangling pointer.
    chunks_.erase(it);
}

void MixerAudio::SetPaused(bool paused) {
    if (!open_) return;
    paused ? mix_->Mix_Pause(-1) : mix_->Mix_Resume(-1);
    // Channel calls do not reach the music stream, so it is paused separately.
    if (stream_) paused ? mix_->Mix_PauseMusic() : mix_->Mix_ResumeMusic();
}

void MixerAudio::SetVolumes(float music, float effects, bool muted) {
    // Stored even without a device, so voices started later pick the values up.
    music_ = std::clamp(music, 0.0f, 1.0f);
    effects_ = std::clamp(effects, 0.0f, 1.0f);
    muted_ = muted;
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c) {
        if (mix_->Mix_Playing(c)) ApplyVolume(c);
    }
    if (stream_) ApplyStreamVolume();
}

std::vector<std::string> MixerAudio::PlayingFiles() const {
    std::vector<std::string> out;
    if (!open_) return out;
    if (stream_ && mix_->Mix_PlayingMusic()) out.push_back(streamed_.file);
    for (int c = 0; c < kChannels; ++c) {
        if (mix_->Mix_Playing(c) && !channels_[c].file.empty()) out.push_back(channels_[c].file);
    }
    return out;
}

}  // namespace qv::desktop
