#pragma once
/// Scripted input for headless runs: timed pointer, axis and key events read from a small
/// line-based text (see docs/input-script.md), fed into the engine's InputQueue frame by frame.
///
///   frame 10 down 640 360     # pointer down at a position, before frame 10 is latched
///   time 1.5 up               # pointer up in the first frame that ends at or after 1.5 s
///   frame 30 axis -1          # horizontal axis
///   frame 40 key s            # a key press
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"

namespace qv {

struct InputEvent {
    enum class When { Frame, Time };
    enum class Kind { Down, Up, Move, Axis, Key };
    When when = When::Frame;
    long long frame = 0;  ///< 1-based frame, for When::Frame
    double seconds = 0;   ///< simulated seconds since start, for When::Time
    Kind kind = Kind::Down;
    bool hasPosition = false;
    Vec2 position;
    float axis = 0;
    std::string key;
    int line = 0;  ///< source line, for messages
};

class InputScript {
  public:
    /// Largest script file Load reads (checked before reading): some 800,000 event lines.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{16} << 20;
    /// Highest frame number a line may name: the most frames a run may have.
    static constexpr long long kMaxFrame = 1000000000000LL;

    /// Parses `text`; a bad line throws qv::Error "NAME:LINE: cause".
    static InputScript Parse(std::string_view text, const std::string& name);
    /// Reads and parses a file; an unreadable file or one over kMaxFileBytes throws qv::Error.
    static InputScript Load(const std::filesystem::path& file);

    /// Feeds, in script order, every event not fed yet that is due in frame `frame` (1-based)
    /// whose end is `seconds` of simulated time. Calls come in frame order; each costs only the
    /// events it feeds, however many wait for later frames.
    void Feed(long long frame, double seconds, InputQueue& queue);
    const std::vector<InputEvent>& Events() const { return events_; }

  private:
    void Queue(const InputEvent& e, InputQueue& queue);

    std::vector<InputEvent> events_;  // script order
    // Indices into events_, by frame and by time (ties in script order), each fed from a cursor.
    std::vector<size_t> byFrame_, byTime_;
    size_t nextFrame_ = 0, nextTime_ = 0;
    std::vector<size_t> due_;  // scratch of Feed
    Vec2 lastPosition_;
};

}  // namespace qv
