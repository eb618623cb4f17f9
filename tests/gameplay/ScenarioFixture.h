#pragma once
// Runs a fixture scene of tests/fixtures/gameplay/levels in this process as the headless program
// does (the game's classes, the level loader, 60 fixed frames a second), with the physics trace
// on and the horizontal axis driven at given times; then the test reads the trace, the log, the
// stored death count and the scene itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Registration.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Trace.h"
#include "engine/level/Levels.h"

namespace qv::test {

inline std::filesystem::path LevelFixtures() {
    return std::filesystem::path(QUORVEL_TEST_FIXTURES) / "gameplay" / "levels";
}

struct TraceLine {
    long long frame = 0;
    std::string text;  // after "physics: "
};

class ScenarioTest : public ::testing::Test {
  protected:
    static constexpr double kFps = 60;

    void SetUp() override {
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / kFps));
        Prefs::OpenMemory();
        RegisterAllClasses(ClassRegistry::Get());
        Resources::SetRoots({LevelFixtures()});
        InstallLevelModule();
        Trace::Enable("physics");
    }
    void TearDown() override {
        Trace::Enable("physics", false);
        Engine::Get().Shutdown();
    }
    Engine& E() { return Engine::Get(); }
    /// A fresh engine, store and trace for the next case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    /// Loads `scene` and runs it for `seconds`; `axis` holds (time, value) changes of the
    /// horizontal axis, in time order. The trace and the log of the run are kept.
    void Play(const std::string& scene, double seconds, std::vector<std::pair<double, float>> axis = {}) {
        log_ = std::make_unique<LogCapture>();
        trace_.clear();
        testing::internal::CaptureStdout();
        E().LoadNow({-1, scene});
        const long long frames = static_cast<long long>(seconds * kFps + 0.5);
        size_t next = 0;
        for (long long f = 1; f <= frames; ++f) {
            // Queued before frame f, whose time ends at f / fps (as an input script's `time`).
            while (next < axis.size() && axis[next].first <= static_cast<double>(f) / kFps + 1e-9)
                E().PendingInput().SetAxis(axis[next++].second);
            E().Step();
            if (onFrame) onFrame(f);
        }
        ParseTrace(testing::internal::GetCapturedStdout());
    }
    std::function<void(long long)> onFrame;

    int Deaths() const { return Prefs::Get().GetInt("deaths", 0); }
    /// Trace lines that contain `needle`.
    std::vector<TraceLine> Lines(const std::string& needle) const {
        std::vector<TraceLine> out;
        for (const TraceLine& l : trace_)
            if (l.text.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }
    /// Frame of the first trace line with `needle`, or -1.
    long long FirstFrame(const std::string& needle) const {
        const auto lines = Lines(needle);
        return lines.empty() ? -1 : lines.front().frame;
    }
    const LogCapture& Log() const { return *log_; }
    void ExpectNoHookErrors() const {
        for (const std::string& line : log_->Lines())
            EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
    }
    const std::vector<TraceLine>& Trace() const { return trace_; }

  private:
    void ParseTrace(const std::string& out) {
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            long long frame = 0;
            int used = 0;
            if (std::sscanf(line.c_str(), "frame %lld physics: %n", &frame, &used) == 1 && used > 0)
                trace_.push_back({frame, line.substr(static_cast<size_t>(used))});
        }
    }
    std::unique_ptr<LogCapture> log_;
    std::vector<TraceLine> trace_;
};

}  // namespace qv::test
