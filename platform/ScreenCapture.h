#pragma once
/// ScreenCapture: the picture a front end owes from FrontEnd::Capture (the game reads it from
/// `Service<FrontEnd>`): a tightly packed RGB image of the drawable's full size in pixels (larger
/// than the window on high-DPI screens), rows from the top. A GL read-back, bottom-up, is flipped
/// here.
#include <cstddef>
#include <cstdint>

#include "platform/FrontEnd.h"

namespace qv {

class ScreenCapture {
  public:
    /// A picture read back bottom row first (as glReadPixels gives it), `rowStride` bytes per
    /// row (3 * width padded to the pack alignment), turned into a FrameImage: rows from the
    /// top, tightly packed. `pixels` holds `rowStride` * `height` bytes.
    static FrameImage FromBottomUp(int width, int height, const uint8_t* pixels, std::size_t rowStride);
};

}  // namespace qv
