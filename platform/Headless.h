#pragma once
/// The headless front end: no window, no sound, a fixed number of fixed steps as fast as the
/// machine goes. Deterministic: the same scene and input give the same run.
#include <string>

#include "engine/Engine.h"
#include "platform/FrontEnd.h"

namespace qv {

struct HeadlessOptions {
    long long frames = 600;  ///< frames to run
    double fps = 60;         ///< simulated frames per second
};

class HeadlessFrontEnd final : public FrontEnd {
  public:
    explicit HeadlessFrontEnd(const HeadlessOptions& options) : options_(options) {}

    void Open() override;
    bool PollInput(InputQueue& queue) override;
    double StepSeconds() const override { return 1.0 / options_.fps; }
    int StepsDue() override;
    void Present() override {}
    PixelSize DrawableSize() const override { return {1280, 720}; }
    bool Capture(FrameImage&) const override { return false; }

    long long StepsTaken() const { return steps_; }

  private:
    HeadlessOptions options_;
    long long steps_ = 0;
};

struct RunSummary {
    long long frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
};

/// "scene NAME (index I): N frames, S simulated seconds, W wall seconds"
std::string FormatSummary(const LevelInfo& level, const RunSummary& summary);

}  // namespace qv
