#pragma once
/// ScreenCapture: how the game reads the last presented picture without knowing the front end.
/// The program points it at the front end it runs; the picture comes from FrontEnd::Capture,
/// which owes a tightly packed RGB image of the drawable's full size in pixels (larger than the
/// window on high-DPI screens), rows from the top: a GL read-back, bottom-up, is flipped there.
#include <cstddef>
#include <cstdint>

#include "platform/FrontEnd.h"

namespace qv {

class ScreenCapture {
  public:
    /// The front end to read from, or nullptr for none. Not owned; clear it before it goes.
    static void SetSource(const FrontEnd* frontEnd);
    /// The last presented picture; false when there is no front end or no picture yet.
    static bool Capture(FrameImage& out);

    /// A picture read back bottom row first (as glReadPixels gives it), `rowStride` bytes per
    /// row (3 * width padded to the pack alignment), turned into a FrameImage: rows from the
    /// top, tightly packed. `pixels` holds `rowStride` * `height` bytes.
    static FrameImage FromBottomUp(int width, int height, const uint8_t* pixels, std::size_t rowStride);
};

}  // namespace qv
