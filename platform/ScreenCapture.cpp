/*
 * Turns a bottom-up pixel read-back into a tightly packed picture with the top row first; a width
 * or height of zero or less gives a default FrameImage.
 */
#include "platform/ScreenCapture.h"

#include <algorithm>

namespace qv {
FrameImage ScreenCapture::FromBottomUp(int width, int height, const uint8_t* pixels, std::size_t rowStride) {
    FrameImage out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    out.rgb.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With height 3, y = 0 copies source row 2; padding past `row` bytes is left behind.
        const uint8_t* src = pixels + static_cast<std::size_t>(height - 1 - y) * rowStride;
        std::copy(src, src + row,
                  out.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return out;
}

}  // namespace qv
