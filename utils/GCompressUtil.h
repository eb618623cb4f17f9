#pragma once
/// GCompressUtil: whole-buffer gzip (RFC 1952) on zlib. Stateless; every call allocates its own
/// output. Errors are thrown as `UtilsError` (bad slice, data that is not gzip, a truncated or
/// corrupted member, output beyond 2^31 - 1 bytes).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace g::utils {

class GCompressUtil {
  public:
    /// One complete gzip member (header, deflate data, CRC-32 and size trailer) of all of
    /// `inputBytes`. The header carries no name and no time, so equal input gives equal output.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> inputBytes);
    /// As above, over the `count` bytes starting at `offset`; a slice outside the input throws.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> inputBytes, std::size_t offset,
                                         std::size_t count);

    /// Everything decompressed from the gzip data in `inputBytes`: one member, or several
    /// concatenated members as RFC 1952 allows. Bytes after the last member that are not another
    /// member, a truncated member and a CRC or size mismatch all throw.
    static std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> inputBytes);
    /// As above, over the `count` bytes starting at `offset`; a slice outside the input throws.
    static std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> inputBytes, std::size_t offset,
                                                std::size_t count);

    /// As DecompressBytes, but throws once the output would pass `maxOutput` bytes, having
    /// inflated no further: a small member that claims gigabytes (a gzip bomb) costs at most
    /// `maxOutput` of memory.
    static std::vector<uint8_t> DecompressBytesUpTo(std::span<const uint8_t> inputBytes,
                                                    std::size_t maxOutput);

    /// The smallest output buffer decompression starts with; it doubles as needed.
    static constexpr std::size_t kBufferSize = 4096;
};

}  // namespace g::utils
