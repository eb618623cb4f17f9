#pragma once
/// The animation player (component class "Animation"): plays named clips on its object and its
/// descendants, cross-fades between them and fires their events as named messages to its own
/// object. It advances on scaled time at the animation stage of the frame (AnimationSystem).
///
/// Rules: Play and CrossFade never restart a clip that is already playing and start a stopped
/// clip from its current time; they stop (or fade out) every other clip. Every stop rewinds the
/// clip to 0. A clip fading out stops when its weight reaches 0. "Is playing" is true while any
/// clip plays, also during a cross-fade. Changing the player from a clip event is allowed; it
/// takes effect from the next frame's poses.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/anim/AnimationClip.h"

namespace qv {

class Animation : public Component {
  public:
    using ClipRef = std::shared_ptr<const AnimationClip>;

    // Level data.
    std::vector<ClipRef> clips;     ///< clips by name (the first of a name wins)
    ClipRef clip;                   ///< the default clip; counts as listed even when not in `clips`
    bool playAutomatically = true;  ///< plays the default clip when the component is created

    static void Describe(ClassInfo<Animation>& c);

    /// Plays the default clip; one log line when there is none.
    void Play();
    /// Plays `name` at full weight and stops every other clip. An unknown name is one log line.
    void Play(const std::string& name);
    /// Fades `name` in and every other playing clip out over `fadeLength` seconds of scaled time.
    /// With nothing else playing (or a fade of 0) it is the same as Play(name).
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    /// Stops (and rewinds) every clip / the clip `name`; unknown names are ignored.
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;

    /// Time of the clip `name` as a fraction of its length (0..1), playing or not. Throws
    /// qv::Error for an unknown clip (ends the current call). Setting a once or clamp clip
    /// clamps to 0..1; a loop clip wraps.
    float GetNormalizedTime(const std::string& name) const;
    void SetNormalizedTime(const std::string& name, float normalizedTime);
    /// Current weight (0..1) of the clip `name`; 0 when stopped or unknown.
    float GetWeight(const std::string& name) const;

    /// Adds a clip at run time (same as listing it in `clips`).
    void AddClip(ClipRef c);
    /// The clip of that name, or nullptr.
    const AnimationClip* GetClip(const std::string& name) const;

    /// Advances by `dt` scaled seconds, writes the blended pose, then fires the events passed.
    /// Called by AnimationSystem; callable directly by tools.
    void Advance(double dt);

    void Awake() override;

  private:
    struct State {
        ClipRef clip;
        double time = 0;  // seconds into the clip; loop clips stay within [0, length)
        double weight = 0;
        bool playing = false;
        bool finished = false;  // reached its end this frame; stops once the pose is written
        // A fade moves the weight toward fadeTo at a fixed speed (1 / fade length), so asking
        // for the same cross-fade every frame does not slow it down.
        bool fading = false;
        double fadeTo = 0, fadeSpeed = 0;
        unsigned generation = 0;                // bumped on every start and stop, so stale events are dropped
        std::vector<Ref<SceneObject>> targets;  // per track, resolved on first use
    };
    struct PendingEvent {
        size_t state;
        unsigned generation;
        ClipRef clip;
        size_t event;
    };
    State* FindState(const std::string& name) const;
    State& StateOrThrow(const std::string& name) const;
    void SyncStates() const;
    void StopState(State& s) const;
    void StepState(size_t index, double dt, std::vector<PendingEvent>& events);
    void WritePose();
    SceneObject* Target(State& s, size_t track);
    void FireEvents(const std::vector<PendingEvent>& events);
    void LogMissing(const std::string& name) const;

    // Events of a clip that nobody on this object answers, already logged: a looping clip with
    // such an event says so once, not at every pass.
    std::set<std::pair<const AnimationClip*, std::string>> unanswered_;
    // States follow the clip list lazily, so fields filled after creation still count.
    mutable std::vector<State> states_;
    // The clip list as the states last matched it: a frame's many lookups by name compare these
    // pointers instead of matching every clip against every state again. A state holds its
    // clip, so an address here is never reused by another clip while it is listed.
    mutable std::vector<const AnimationClip*> syncedClips_;
    mutable const AnimationClip* syncedClip_ = nullptr;
    struct Blend {
        SceneObject* object;
        Vec3 position, scale;
        Quat rotation;
        double positionWeight, rotationWeight, scaleWeight;
    };
    std::vector<Blend> blend_;  // scratch of WritePose, kept to avoid a per-frame allocation
};

/// Every animation player of the engine, advanced in creation order at Stage::Animation.
/// Made on first use by Engine::GetSubsystem<AnimationSystem>().
class AnimationSystem final : public Subsystem {
  public:
    std::vector<Stage> Stages() const override { return {Stage::Animation}; }
    void OnStage(Stage stage) override;
    /// Called by Animation when created; players made during a stage start the next frame.
    void Add(Animation& player) { players_.emplace_back(&player); }
    size_t Count() const { return players_.size(); }

  private:
    std::vector<Ref<Animation>> players_;
};

}  // namespace qv
