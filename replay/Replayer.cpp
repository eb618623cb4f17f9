// Playing back what a recording says beside its events, and checking its digests.
#include "replay/Recording.h"

#include "engine/Engine.h"
#include "engine/ui/UiEventSystem.h"
#include "replay/StateDigest.h"

namespace qv {
namespace {

// A removal carries only a key that matters; otherwise the entry's kind picks which one of its
// three values is stored.
void ApplyPref(const Recording::PrefChange& c) {
    Prefs& prefs = Prefs::Get();
    if (c.removed) {
        prefs.DeleteKey(c.entry.key);
        return;
    }
    switch (c.entry.kind) {
        case Prefs::Kind::Int:
            prefs.SetInt(c.entry.key, c.entry.intValue);
            break;
        case Prefs::Kind::Float:
            prefs.SetFloat(c.entry.key, c.entry.floatValue);
            break;
        case Prefs::Kind::Text:
            prefs.SetString(c.entry.key, c.entry.textValue);
            break;
    }
}

}  // namespace

// Uses up the entries of frame 0 and leaves the cursors behind them, so BeforeStep does not apply
// them again. Time scales are not touched here: one recorded for frame 0 is set by the first
// BeforeStep.
void Replayer::Start() {
    std::vector<Prefs::Entry> start;
    for (; nextPref_ < recording_.prefs.size() && recording_.prefs[nextPref_].frame == 0; ++nextPref_)
        if (!recording_.prefs[nextPref_].removed) start.push_back(recording_.prefs[nextPref_].entry);
    if (!start.empty()) Prefs::Get().SetAll(start);
    for (; nextScreen_ < recording_.screens.size() && recording_.screens[nextScreen_].frame == 0;
         ++nextScreen_) {
        const Recording::Screen& s = recording_.screens[nextScreen_];
        Engine::Get().GetSubsystem<UiEventSystem>().SetScreenSize(
            {static_cast<float>(s.width), static_cast<float>(s.height)});
    }
}

// Each list is walked once by its own cursor, which relies on the entries being in frame order.
// Comparing with <= rather than == means an entry for a frame that was never stepped is still
// applied at the next one: with entries at 3 and 5, a call for frame 5 applies both, and the later
// one wins.
void Replayer::BeforeStep(long long frame) {
    Engine& e = Engine::Get();
    for (; nextScreen_ < recording_.screens.size() && recording_.screens[nextScreen_].frame <= frame;
         ++nextScreen_) {
        const Recording::Screen& s = recording_.screens[nextScreen_];
        e.GetSubsystem<UiEventSystem>().SetScreenSize(
            {static_cast<float>(s.width), static_cast<float>(s.height)});
    }
    for (; nextScale_ < recording_.timeScales.size() && recording_.timeScales[nextScale_].frame <= frame;
         ++nextScale_)
        e.SetTimeScale(recording_.timeScales[nextScale_].scale);
    for (; nextPref_ < recording_.prefs.size() && recording_.prefs[nextPref_].frame <= frame; ++nextPref_)
        ApplyPref(recording_.prefs[nextPref_]);
}

// Compares only when the recording has a digest for exactly this frame. With digests for frames 1
// to 3, frame 4 passes unchecked and is not counted.
bool Replayer::AfterStep(long long frame) {
    if (!check_) return true;
    const auto& states = recording_.states;
    while (nextState_ < states.size() && states[nextState_].frame < frame) ++nextState_;
    if (nextState_ == states.size() || states[nextState_].frame != frame) return true;
    lastDigest_ = StateDigest();
    ++checked_;
    // The cursor stays on the matched entry; the next call skips it as older than its frame.
    if (lastDigest_ == states[nextState_].digest) return true;
    // Expected digest first, then the actual one. Returning false ends the run, which keeps this
    // the first mismatch.
    mismatch_ = Mismatch{frame, states[nextState_].digest, lastDigest_};
    return false;
}

}  // namespace qv
