#pragma once
/// PngFile: a picture encoded as PNG (libpng, 8-bit RGB, no interlace) and written so that a
/// failed write never costs the file that was there: the bytes go to a temporary file beside the
/// target, which is then renamed over it. The one PNG writer of the game: the screenshot key and
/// the program's --capture both save through it.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/FrontEnd.h"

namespace qv {

class PngFile {
  public:
    /// The PNG bytes of `image` (rows from the top). Throws qv::Error on an empty or
    /// inconsistent image (rgb not width * height * 3 bytes) or an encoder failure.
    static std::vector<uint8_t> Encode(const FrameImage& image);
    /// Writes `bytes` to `path`, creating its folder first; replaces a file already there.
    /// Throws qv::Error naming the path and the cause; on failure the old file is untouched and
    /// no temporary file is left.
    static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    /// Encode, then Write.
    static void Save(const std::filesystem::path& path, const FrameImage& image) {
        Write(path, Encode(image));
    }
};

}  // namespace qv
