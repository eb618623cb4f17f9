/*
 * Plays clips on an object and its descendants. At the animation stage AnimationSystem::OnStage
 * calls Advance on the active players, which moves the weight and time of the playing states
 * (StepState), blends their tracks into local transforms (WritePose), stops the states that
 * finished and only then sends the clip events (FireEvents). Play and CrossFade merely change the
 * states; the next Advance makes the change visible. States are made lazily from the clip list by
 * SyncStates and are appended, not removed, so an index into them stays right.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace qv {
namespace {
// Clip times are sums of frame lengths (double) against lengths and event times in float; this
// slack (10 us, far below any frame) keeps "reached the end" and "passed an event" from
// depending on the last bits of either.
constexpr double kEps = 1e-5;
// A long frame may wrap a short loop clip several times; each pass fires its events. The cap
// only guards against a degenerate clip made in code (the loader refuses a length of 0).
constexpr int kMaxPassesPerFrame = 64;
// Floor for a clip's length wherever it divides or wraps a time, so a length of 0 set in code
// causes no division by zero.
constexpr double kMinLength = 1e-4;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void Animation::Describe(ClassInfo<Animation>& c) {
    c.Field("clips", &Animation::clips);
    c.Field("clip", &Animation::clip);
    c.Field("playAutomatically", &Animation::playAutomatically);
    c.Method("Play", static_cast<void (Animation::*)()>(&Animation::Play));
    c.Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
    // Clip events are named messages to the player's own object: let the checker see them.
    c.Desc().wiring.push_back([](const Component& comp, std::vector<Wiring>& out) {
        const auto& a = static_cast<const Animation&>(comp);
        auto add = [&](const ClipRef& cl, const std::string& field) {
            if (!cl) return;
            for (size_t j = 0; j < cl->events.size(); ++j) {
                out.push_back({&a.Owner(), nullptr, cl->events[j].method,
                               field + ".events[" + std::to_string(j) + "]"});
            }
        };
        for (size_t i = 0; i < a.clips.size(); ++i) add(a.clips[i], "clips[" + std::to_string(i) + "]");
        // A default clip that is also listed was reported by the loop above; adding it here too
        // would double its events.
        if (std::find(a.clips.begin(), a.clips.end(), a.clip) == a.clips.end()) add(a.clip, "clip");
    });
}

void Animation::Awake() {
    GetEngine().GetSubsystem<AnimationSystem>().Add(*this);
    if (playAutomatically && clip) Play();
}

// ---- Clip states -----------------------------------------------------------------------

void Animation::SyncStates() const {
    if (syncedClip_ == clip.get() && syncedClips_.size() == clips.size() &&
        std::equal(clips.begin(), clips.end(), syncedClips_.begin(),
                   [](const ClipRef& c, const AnimationClip* seen) { return c.get() == seen; }))
        return;
    auto ensure = [this](const ClipRef& c) {
        if (!c) return;
        for (const State& s : states_) {
            if (s.clip == c) return;
        }
        State s;
        s.clip = c;
        s.targets.resize(c->tracks.size());
        // Growing the vector moves the states, so a State pointer or reference must not be kept
        // across a SyncStates that may add one.
        states_.push_back(std::move(s));
    };
    for (const ClipRef& c : clips) ensure(c);
    ensure(clip);
    syncedClips_.clear();
    for (const ClipRef& c : clips) syncedClips_.push_back(c.get());
    syncedClip_ = clip.get();
}

void Animation::AddClip(ClipRef c) {
    if (c && std::find(clips.begin(), clips.end(), c) == clips.end()) clips.push_back(std::move(c));
}

Animation::State* Animation::FindState(const std::string& name) const {
    SyncStates();
    for (State& s : states_) {
        if (s.clip->name == name) return &s;
    }
    return nullptr;
}

Animation::State& Animation::StateOrThrow(const std::string& name) const {
    State* s = FindState(name);
    if (!s) throw Error("Animation on '" + Owner().Name() + "' has no clip \"" + name + "\"");
    return *s;
}

const AnimationClip* Animation::GetClip(const std::string& name) const {
    const State* s = FindState(name);
    return s ? s->clip.get() : nullptr;
}

void Animation::LogMissing(const std::string& name) const {
    Log("Animation on '" + Owner().Name() + "' has no clip \"" + name + "\"");
}

// Resets a state, whether it was playing or not. The new generation makes FireEvents skip what is
// still pending for it.
void Animation::StopState(State& s) const {
    s.playing = false;
    s.finished = false;
    s.fading = false;
    s.weight = 0;
    s.time = 0;
    ++s.generation;
}

// ---- Operations --------------------------------------------------------------------------

void Animation::Play() {
    if (!clip) {
        Log("Animation on '" + Owner().Name() + "' has no default clip to play");
        return;
    }
    Play(clip->name);
}

void Animation::Play(const std::string& name) {
    State* target = FindState(name);
    if (!target) return LogMissing(name);
    for (State& s : states_) {
        if (&s != target && s.playing) StopState(s);
    }
    // A clip already playing keeps its time and generation, so calling Play every frame neither
    // restarts it nor drops its pending events.
    if (!target->playing) {
        target->playing = true;
        ++target->generation;
    }
    target->weight = 1;
    target->fading = false;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    State* target = FindState(name);
    if (!target) return LogMissing(name);
    const bool othersPlaying = std::any_of(states_.begin(), states_.end(),
                                           [&](const State& s) { return &s != target && s.playing; });
    if (!(fadeLength > 0) || !othersPlaying) return Play(name);
    // Weight per second: a 0.5 s fade gives 2, so a clip now at weight 0.4 is gone after 0.2 s
    // rather than 0.5 s.
    const double speed = 1.0 / fadeLength;
    for (State& s : states_) {
        if (&s == target || !s.playing) continue;
        // A clip still at weight 0, such as one cross-faded in since the last Advance, has nothing
        // to fade and stops at once.
        s.fading = s.weight > 0;
        s.fadeTo = 0;
        s.fadeSpeed = speed;
        if (!s.fading) StopState(s);
    }
    if (!target->playing) {
        target->playing = true;
        target->weight = 0;
        ++target->generation;
    }
    // A clip caught while fading out turns round from its current weight, so the pose does not
    // jump; one already at 1 needs no fade.
    target->fading = target->weight < 1;
    target->fadeTo = 1;
    target->fadeSpeed = speed;
}

void Animation::Stop() {
    SyncStates();
    for (State& s : states_) StopState(s);
}

void Animation::Stop(const std::string& name) {
    if (State* s = FindState(name)) StopState(*s);
}

bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

bool Animation::IsPlaying(const std::string& name) const {
    const State* s = FindState(name);
    return s && s->playing;
}

float Animation::GetNormalizedTime(const std::string& name) const {
    const State& s = StateOrThrow(name);
    return static_cast<float>(s.time / std::max<double>(s.clip->length, kMinLength));
}

// Only the time moves: events jumped over do not fire, and a stopped clip stays stopped until Play
// picks it up from here. 2.25 becomes 0.25 for a loop clip and 1 for the others; a negative value
// becomes 0 for both.
void Animation::SetNormalizedTime(const std::string& name, float normalizedTime) {
    State& s = StateOrThrow(name);
    double t = normalizedTime >= 0 ? normalizedTime : 0.0;  // NaN lands on 0 too
    if (s.clip->wrap == WrapMode::Loop)
        t -= std::floor(t);
    else
        t = std::min(t, 1.0);
    s.time = t * std::max<double>(s.clip->length, kMinLength);
}

float Animation::GetWeight(const std::string& name) const {
    const State* s = FindState(name);
    return s && s->playing ? static_cast<float>(s->weight) : 0.0f;
}

// ---- Advancing ---------------------------------------------------------------------------

void Animation::StepState(size_t index, double dt, std::vector<PendingEvent>& events) {
    // Works in two parts, the fade and then the time. A state that ends in either is only marked
    // finished, because WritePose still has to read it; Advance stops it afterwards.
    State& s = states_[index];
    const AnimationClip& c = *s.clip;

    if (s.fading) {
        const double step = s.fadeSpeed * dt;
        s.weight =
            s.weight < s.fadeTo ? std::min(s.fadeTo, s.weight + step) : std::max(s.fadeTo, s.weight - step);
        if (std::fabs(s.weight - s.fadeTo) <= 1e-6) {
            s.weight = s.fadeTo;
            s.fading = false;
            if (s.fadeTo == 0) s.finished = true;  // faded out: stops like a finished clip
        }
    }

    // Events fire in [from, to): consecutive frames share their bounds, so each event fires
    // exactly once per pass; the end of a pass is closed so events at the clip's length fire.
    auto collect = [&](double from, double to) {
        for (size_t j = 0; j < c.events.size(); ++j) {
            const double t = c.events[j].time;
            // Both bounds shift by kEps. An event at 0.5 in a frame ending at 0.5 waits (0.5 <
            // 0.49999 fails) and fires in the next frame, which starts there. Advance sets the
            // generation later.
            if (t >= from - kEps && t < to - kEps) events.push_back({index, 0, s.clip, j});
        }
    };
    const double length = std::max<double>(c.length, kMinLength);
    const double start = s.time;
    double end = start + dt;
    switch (c.wrap) {
        case WrapMode::Once:
            if (end >= length - kEps) {
                collect(start, kInf);
                s.time = length;
                s.finished = true;
            } else {
                collect(start, end);
                s.time = end;
            }
            break;
        case WrapMode::Clamp:
            // Already held at the end by an earlier frame, so the closing events must not fire
            // again. The clip stays playing and keeps writing its last pose until stopped.
            if (start >= length - kEps) {
                s.time = length;
            } else if (end >= length - kEps) {
                collect(start, kInf);
                s.time = length;
            } else {
                collect(start, end);
                s.time = end;
            }
            break;
        case WrapMode::Loop: {
            double from = start;
            // With length 1, start 0.9 and dt 0.3, end is 1.2: the first pass collects from 0.9 to
            // the end of the clip, end drops to 0.2, and the call after the loop collects from 0
            // to 0.2.
            for (int pass = 0; end >= length - kEps; ++pass) {
                if (pass == kMaxPassesPerFrame) {
                    end = std::fmod(end, length);
                    break;
                }
                collect(from, kInf);
                end -= length;
                from = 0;
            }
            collect(from, end);
            // Wrapping up to kEps early can leave end just below 0.
            s.time = std::max(0.0, end);
            break;
        }
    }
}

SceneObject* Animation::Target(State& s, size_t track) {
    Ref<SceneObject>& ref = s.targets[track];
    // A child that was destroyed or not found leaves the ref empty, so its path is looked up again
    // at the next call and a child added later is picked up.
    if (SceneObject* o = ref.Get()) return o;
    const std::string& path = s.clip->tracks[track].path;
    SceneObject* o = path.empty() ? &Owner() : Owner().FindChild(path);
    ref = o;
    return o;
}

void Animation::WritePose() {
    blend_.clear();
    for (State& s : states_) {
        if (!s.playing || s.weight <= 0) continue;
        const float t = static_cast<float>(s.time);
        for (size_t k = 0; k < s.clip->tracks.size(); ++k) {
            const TransformTrack& track = s.clip->tracks[k];
            SceneObject* o = Target(s, k);
            if (!o) continue;  // a missing child is not animated, as in the engines we mirror
            // One entry per object, so tracks from different clips that move the same object are
            // mixed rather than overwriting one another.
            auto it =
                std::find_if(blend_.begin(), blend_.end(), [o](const Blend& b) { return b.object == o; });
            if (it == blend_.end()) it = blend_.insert(blend_.end(), Blend{o, {}, {}, {}, 0, 0, 0});
            const double w = s.weight;
            if (!track.position.empty()) {
                it->position += track.SamplePosition(t) * static_cast<float>(w);
                it->positionWeight += w;
            }
            if (!track.scale.empty()) {
                it->scale += track.SampleScale(t) * static_cast<float>(w);
                it->scaleWeight += w;
            }
            if (!track.rotation.empty()) {
                const Quat q = track.SampleRotation(t);
                // Running average: each rotation is mixed in by its share of the weight so far.
                // Three clips of equal weight use 1, 1/2 and 1/3, so each ends up with about a
                // third.
                it->rotation = it->rotationWeight > 0
                                   ? Slerp(it->rotation, q, static_cast<float>(w / (it->rotationWeight + w)))
                                   : q;
                it->rotationWeight += w;
            }
        }
    }
    // Weights are normalised per channel: a channel only one clip animates follows that clip.
    for (const Blend& b : blend_) {
        // Positions 2 and 6 at weights 0.2 and 0.6 sum to 4, and 4 / 0.8 = 5.
        if (b.positionWeight > 0)
            b.object->SetLocalPosition(b.position / static_cast<float>(b.positionWeight));
        if (b.rotationWeight > 0) b.object->SetLocalRotation(b.rotation.Normalized());
        if (b.scaleWeight > 0) b.object->SetLocalScale(b.scale / static_cast<float>(b.scaleWeight));
    }
}

void Animation::Advance(double dt) {
    SyncStates();
    std::vector<PendingEvent> events;
    // With dt 0 no state moves and no event fires, but the pose is still written.
    if (dt > 0) {
        for (size_t i = 0; i < states_.size(); ++i) {
            if (states_[i].playing) StepState(i, dt, events);
        }
    }
    // Comes before the stops below, which set weight and time to 0 and would lose a finished
    // clip's last pose.
    WritePose();
    for (State& s : states_) {
        if (s.finished) StopState(s);
    }
    // Events belong to the pass just played; a handler that restarts or stops a clip drops
    // that clip's remaining events of this frame.
    for (PendingEvent& e : events) e.generation = states_[e.state].generation;
    if (!events.empty()) FireEvents(events);
}

void Animation::FireEvents(const std::vector<PendingEvent>& events) {
    Ref<Animation> self(this);
    for (const PendingEvent& p : events) {
        // A handler may destroy or deactivate the player; it then fires nothing more.
        if (!self || !IsActiveAndEnabled()) return;
        if (p.state >= states_.size() || states_[p.state].generation != p.generation) continue;
        // The event lives in p.clip, which the pending list shares, so it outlives a handler that
        // destroys the player.
        const ClipEvent& ev = p.clip->events[p.event];
        SceneObject& owner = Owner();
        // No behaviour hears a clip event before its Start.
        std::vector<Ref<Behaviour>> receivers;
        for (Behaviour* b : owner.GetComponents<Behaviour>()) {
            if (b->Class() && b->Class()->FindMethod(ev.method)) receivers.emplace_back(b);
        }
        if (receivers.empty()) {
            // Nobody answers: the message would only log. Once per clip and method is enough
            // (`quorvel check` lists them all).
            if (unanswered_.emplace(p.clip.get(), ev.method).second) {
                Log("SendMessage " + ev.method + " has no receiver on '" + owner.Name() +
                    "' (event of clip \"" + p.clip->name + "\"; said once per clip)");
            }
            continue;
        }
        // A Start run here may destroy a later receiver or this player, hence the refs and the
        // second check after the loop.
        for (const Ref<Behaviour>& r : receivers) {
            if (Behaviour* b = r.Get()) GetEngine().EnsureStarted(*b);
        }
        if (!self || !IsActiveAndEnabled()) return;
        const std::string hook = ev.method + " (event of clip \"" + p.clip->name + "\")";
        GetEngine().Guarded(*this, hook.c_str(), [&] { GetEngine().SendMessage(owner, ev.method, ev.arg); });
    }
}

// ---- The system --------------------------------------------------------------------------

void AnimationSystem::OnStage(Stage) {
    const double dt = Engine::Get().Time().deltaTime;
    // Fixed before the loop, with access by index: a handler may create players, and Add then
    // grows players_ and may move its storage.
    const size_t n = players_.size();
    bool gaps = false;
    for (size_t i = 0; i < n; ++i) {
        Animation* a = players_[i].Get();
        if (!a) {
            gaps = true;
            continue;
        }
        if (a->IsActiveAndEnabled()) a->Advance(dt);
    }
    if (gaps) std::erase_if(players_, [](const Ref<Animation>& r) { return !r.Get(); });
}

}  // namespace qv
