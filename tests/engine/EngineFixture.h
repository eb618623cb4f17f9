#pragma once
// Shared set-up for engine tests: a fresh engine with a simulated clock, and helpers to step.
#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/DelayedCalls.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SequenceRunner.h"

namespace qv::test {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(frame_));
    }
    void TearDown() override { Engine::Get().Shutdown(); }
    Engine& E() { return Engine::Get(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) E().Step();
    }
    void SetFrame(double seconds) {
        frame_ = seconds;
        E().SetClock(std::make_unique<SimulatedClock>(frame_));
    }
    double frame_ = 0.02;
};

}  // namespace qv::test
