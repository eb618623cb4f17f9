#pragma once
/// Clocks: where each frame's real-time length comes from.
#include <chrono>
#include <functional>

namespace qv {

class Clock {
  public:
    virtual ~Clock() = default;
    /// Real seconds since the previous frame (the first call: since the clock was made).
    virtual double NextFrameSeconds() = 0;
};

/// Fixed frame length: real time advances by it every frame whatever the time scale.
class SimulatedClock final : public Clock {
  public:
    explicit SimulatedClock(double frameSeconds) : frame_(frameSeconds) {}
    double NextFrameSeconds() override { return frame_; }
    double FrameSeconds() const { return frame_; }

  private:
    double frame_;
};

/// The desktop's clock. A frame is capped at 1/3 s so a stall does not teleport the knight.
/// It reads the steady clock, or the time source it is given (tests step one by hand).
class WallClock final : public Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using TimeSource = std::function<TimePoint()>;
    static constexpr double kMaxFrame = 1.0 / 3.0;
    explicit WallClock(TimeSource now = [] { return std::chrono::steady_clock::now(); })
        : now_(std::move(now)), last_(now_()) {}
    double NextFrameSeconds() override {
        const TimePoint now = now_();
        const double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return dt < kMaxFrame ? dt : kMaxFrame;
    }

  private:
    TimeSource now_;
    TimePoint last_;
};

/// How far short of a wait's end the clock may be and still end it. Frame lengths such as 1/60 s
/// are not exact in binary, and their sum falls just short of the exact figure (48 frames of
/// 1/60 s add up to a hair under 0.8 s): without this a 0.8 s wait would end a frame late.
inline constexpr double kWaitTolerance = 1e-6;

/// The clocks' readings for the current frame; every reader in a frame sees the same values.
struct TimeState {
    double deltaTime = 0;          ///< scaled seconds of this frame
    double unscaledDeltaTime = 0;  ///< real seconds of this frame
    double timeScale = 1;
    double time = 0;  ///< scaled seconds since start
    double realtimeSinceStartup = 0;
    uint64_t frameCount = 0;  ///< frames begun so far (1 during the first frame)
};

}  // namespace qv
