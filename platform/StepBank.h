#pragma once
/// Wall time turned into the fixed steps of the simulation, for a front end that draws when its
/// platform lets it (a window's loop, the browser's animation frame). Time short of a whole step
/// is kept for the next picture; a stall longer than the cap runs the cap and lets the rest go,
/// so the game slows down instead of jumping ahead. With a frame limit, no more steps are handed
/// out than the limit leaves.
#include <algorithm>
#include <cmath>

namespace qv {

class StepBank {
  public:
    StepBank() = default;
    /// `frameLimit` 0 is no limit.
    StepBank(double stepSeconds, int maxStepsPerPicture, long long frameLimit)
        : stepSeconds_(stepSeconds), maxSteps_(maxStepsPerPicture), frameLimit_(frameLimit) {}

    /// Adds time to the bank without taking steps (a first step due at once).
    void Deposit(double seconds) { banked_ += seconds; }

    /// The whole steps `elapsedSeconds` more of wall time makes due, counted as taken.
    int Due(double elapsedSeconds) {
        banked_ += elapsedSeconds;
        int steps = static_cast<int>(std::floor(banked_ / stepSeconds_));
        if (steps > maxSteps_) {
            steps = maxSteps_;
            banked_ = 0;
        } else {
            banked_ -= steps * stepSeconds_;
        }
        return Take(steps);
    }

    /// Takes `steps` (a fixed number a picture) whatever the clock says, within the frame limit.
    int Take(int steps) {
        if (frameLimit_ > 0) steps = static_cast<int>(std::min<long long>(steps, frameLimit_ - taken_));
        taken_ += steps;
        return steps;
    }

    long long Taken() const { return taken_; }
    /// Whether the frame limit has been reached (never without one).
    bool Spent() const { return frameLimit_ > 0 && taken_ >= frameLimit_; }

  private:
    double stepSeconds_ = 1.0 / 60;
    int maxSteps_ = 1;
    long long frameLimit_ = 0;
    double banked_ = 0;
    long long taken_ = 0;
};

}  // namespace qv
