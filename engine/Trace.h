#pragma once
/// Debug traces for level designers (`--trace-physics`, `--trace-ui`): named channels, off by
/// default, each line written to stdout prefixed by the frame number and channel.
#include <string>
#include <string_view>

namespace qv {

class Trace {
  public:
    static void Enable(const std::string& channel, bool on = true);
    static bool On(std::string_view channel);
    /// Writes "frame N channel: text" when the channel is on.
    static void Line(std::string_view channel, std::string_view text);
};

}  // namespace qv
