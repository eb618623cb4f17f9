// The frame, in the order Engine.h lists, and the pending Starts it runs twice.
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/SequenceRunner.h"

namespace qv {

void Engine::RunPendingStarts() {
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* b = pendingStarts_[i];
        if (!b) continue;
        const Life life = b->life_;
        if (!IsStartQueued(life)) {  // destroyed, or started early by EnsureStarted
            pendingStarts_[i] = nullptr;
            continue;
        }
        if (life != Life::StartDue) continue;  // waits until it is active and enabled again
        pendingStarts_[i] = nullptr;
        SetLife(*b, Life::Running);
        Guarded(*b, "Start", [&] { b->Start(); });
    }
    std::erase_if(pendingStarts_, [](Behaviour* b) { return b == nullptr; });
}

void Engine::EnsureStarted(Behaviour& b) {
    if (b.life_ != Life::StartDue) return;
    SetLife(b, Life::Running);  // its pending entry is skipped
    Guarded(b, "Start", [&] { b.Start(); });
}

void Engine::RunStage(Stage stage) {
    auto& list = stages_[static_cast<int>(stage)];
    for (size_t i = 0; i < list.size(); ++i) list[i]->OnStage(stage);
}

void Engine::Step() {
    const double dt = clock_->NextFrameSeconds();
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtimeSinceStartup += dt;
    input_ = pendingInput_.Latch();

    RunPendingStarts();
    RunStage(Stage::Physics);
    RunPendingStarts();
    RunStage(Stage::UiEvents);
    // Behaviours made during the pass wait for the next frame (and their Start).
    const size_t n = stepping_[0] > 0 ? steps_.size() : 0;  // no pass when nobody needs it
    for (size_t i = 0; i < n; ++i) {
        if (steps_[i] & kStepUpdate) [[likely]] {
            Behaviour* b = behaviours_[i];
            Guarded(*b, "Update", [b] { b->Update(); });
        }
    }
    delayed_->RunDue(time_.time);
    sequences_->ResumeWaiting();
    RunStage(Stage::Animation);
    RunStage(Stage::Audio);
    const size_t m = stepping_[1] > 0 ? steps_.size() : 0;
    for (size_t i = 0; i < m; ++i) {
        if (steps_[i] & kStepLateUpdate) [[likely]] {
            Behaviour* b = behaviours_[i];
            Guarded(*b, "LateUpdate", [b] { b->LateUpdate(); });
        }
    }
    if (pendingLoad_) {
        LevelRequest request = std::move(*pendingLoad_);
        pendingLoad_.reset();
        PerformLoad(request);
    }
    RunStage(Stage::Render);
    sequences_->ResumeEndOfFrame();
    FlushDeferredDestroys();
    Compact();
}

void Engine::Compact() {
    if (!behavioursHaveGaps_) return;
    size_t out = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        if (Behaviour* b = behaviours_[i]) {
            b->slot_ = out;
            steps_[out] = steps_[i];
            behaviours_[out++] = b;
        }
    }
    behaviours_.resize(out);
    steps_.resize(out);
    behavioursHaveGaps_ = false;
}

}  // namespace qv
