/*
 * Keeps a player's sounds as voices with a start time and compares them with the clock: a voice
 * ends or wraps when scaled time reaches its clip's length. Play, PlayDelayed and PlayOneShot
 * change the state at once, while AudioSystem::OnStage calls Advance on active sources to fire
 * delayed starts and retire finished voices. StartVoice and EndVoice pass these changes to the
 * backend, and no playback state is read back from it. Awake has to run first, since it puts the
 * source on the system's list.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSystem.h"

namespace qv {
namespace {
// Scaled time is a sum of frame lengths and clip lengths are floats; this slack (10 us) keeps a
// clip of 0.4 s from lasting one frame longer because either came out a hair off.
constexpr double kEps = 1e-5;

double Now() {
    return Engine::Get().Time().time;
}
AudioSystem& System() {
    return Engine::Get().GetSubsystem<AudioSystem>();
}
}  // namespace

void AudioSource::Describe(ClassInfo<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip);
    c.Field("loop", &AudioSource::loop);
    c.Field("spatialBlend", &AudioSource::spatialBlend);
    c.Field("volume", &AudioSource::volume);
    c.Field("playOnAwake", &AudioSource::playOnAwake);
    c.Method("Play", &AudioSource::Play);
    c.Method("Stop", &AudioSource::Stop);
    c.Method("PlayDelayed", &AudioSource::PlayDelayed);
}

void AudioSource::Awake() {
    System().Add(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // OnStage skips inactive sources, so a voice left running here would not end on the timeline.
    Stop();
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log(std::string("AudioSource on '") + Owner().Name() + "' is not active: " + what + " ignored");
    return false;
}

AudioSource::Voice AudioSource::StartVoice(const ClipRef& c, double at, bool oneShot, float volumeScale) {
    AudioSystem& sys = System();
    Voice v{sys.NextVoiceId(), c, at};
    AudioVoice out;
    out.id = v.id;
    out.clip = c;
    // Volume is fixed at the start: 0.5 with a scale of 0.5 sends 0.25, and a later change of the
    // field does not reach this voice.
    out.volume = volume * volumeScale;
    out.loop = !oneShot && loop;
    out.oneShot = oneShot;
    out.spatialBlend = spatialBlend;
    out.position = Owner().Position();
    sys.Backend().Start(out);
    return v;
}

void AudioSource::EndVoice(Voice& v) {
    if (v.id == 0) return;
    const uint64_t id = v.id;
    // Cleared before the backend is told, hence the copied id. Id 0 marks the slot as empty, so
    // ending it twice does nothing.
    v = Voice{};
    if (AudioSystem* sys = Engine::Get().FindSubsystem<AudioSystem>()) sys->Backend().Stop(id);
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    scheduled_ = false;
    EndVoice(main_);
    if (clip) main_ = StartVoice(clip, Now(), false, 1);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!CanPlay("PlayDelayed")) return;
    // Ending the main voice here, and clearing the flag in Play, keeps a pending start and a main
    // voice from existing together, so Advance can assign main_ without ending anything.
    EndVoice(main_);
    scheduled_ = true;
    scheduledAt_ = Now() + (seconds > 0 ? seconds : 0.0);
}

void AudioSource::Stop() {
    scheduled_ = false;
    EndVoice(main_);
    for (Voice& v : oneShots_) EndVoice(v);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
    if (!oneShot) {
        Log("AudioSource on '" + Owner().Name() + "': PlayOneShot without a clip");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    oneShots_.push_back(StartVoice(oneShot, Now(), true, volumeScale));
}

void AudioSource::SetClip(ClipRef c) {
    if (c == clip) return;
    EndVoice(main_);
    clip = std::move(c);
}

double AudioSource::MainTime() const {
    return main_.id ? Now() - main_.start : 0.0;
}

void AudioSource::Advance(double now) {
    if (scheduled_ && now >= scheduledAt_ - kEps) {
        scheduled_ = false;
        // Measured from the moment it was due, not the frame that noticed it.
        if (clip) main_ = StartVoice(clip, scheduledAt_, false, 1);
    }
    if (main_.id) {
        const double length = main_.clip->length;
        // For a looping 0.4 s clip with 0.9 s elapsed, floor gives 2 passes and start moves on by
        // 0.8, leaving 0.1 s into the current pass. Moving by whole lengths keeps late frames from
        // adding drift.
        const double elapsed = now - main_.start;
        // Guards the division below; the reader refuses such lengths, but a clip made in code
        // defaults to 0.
        if (length <= 0) {
            EndVoice(main_);
        } else if (elapsed >= length - kEps) {
            // Passes are counted as they go, so clearing the loop flag ends the current pass.
            if (loop)
                main_.start += length * std::floor((elapsed + kEps) / length);
            else
                EndVoice(main_);
        }
    }
    for (size_t i = 0; i < oneShots_.size();) {
        Voice& v = oneShots_[i];
        if (now - v.start >= v.clip->length - kEps) {
            EndVoice(v);
            // The next voice slides into slot i, so the index stays.
            oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (spatialBlend > 0) PlaceVoices();
}

void AudioSource::PlaceVoices() {
    AudioBackend& out = System().Backend();
    const Vec3 at = Owner().Position();
    if (main_.id) out.Place(main_.id, at);
    for (const Voice& v : oneShots_) out.Place(v.id, at);
}

// ---- The system --------------------------------------------------------------------------

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioSystem::OnStage(Stage) {
    const TimeState& time = Engine::Get().Time();
    const bool paused = time.timeScale == 0;
    if (paused != paused_) {
        paused_ = paused;
        backend_->SetPaused(paused);
    }
    bool gaps = false;
    for (size_t i = 0; i < sources_.size(); ++i) {
        AudioSource* s = sources_[i].Get();
        if (!s)
            gaps = true;
        else if (s->IsActiveAndEnabled())
            s->Advance(time.time);
    }
    // Removal waits until the loop is done so that indexes do not shift under it.
    if (gaps) std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.Get(); });
}

}  // namespace qv
