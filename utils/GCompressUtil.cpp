#include "utils/GCompressUtil.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "utils/UtilsError.h"

namespace g::utils {
namespace {

// zlib counts in uInt; larger inputs are fed in pieces of this size.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
// Output is capped where a 32-bit signed count would overflow, as a managed byte array would be.
constexpr std::size_t kMaxOutput = static_cast<std::size_t>(INT32_MAX);
// The preallocation trusts a member's size field only this far: it is outside data.
constexpr std::size_t kMaxReserve = std::size_t{16} << 20;
// Window bits for deflate/inflate with a gzip wrapper (not zlib, not auto-detected).
constexpr int kGzipWindowBits = 15 + 16;

std::span<const uint8_t> Slice(std::span<const uint8_t> input, std::size_t offset, std::size_t count,
                               const char* what) {
    if (offset > input.size() || count > input.size() - offset) {
        throw UtilsError(std::string(what) + ": slice [" + std::to_string(offset) + ", +" +
                         std::to_string(count) + ") outside an input of " + std::to_string(input.size()) +
                         " bytes");
    }
    return input.subspan(offset, count);
}

std::string ZlibMessage(const z_stream& s, int code) {
    if (s.msg != nullptr) return s.msg;
    return "zlib error " + std::to_string(code);
}

// The gzip trailer's ISIZE (input size mod 2^32) of the last member, as a capacity hint only.
std::size_t SizeHint(std::span<const uint8_t> input) {
    if (input.size() < 18) return 0;
    const uint8_t* t = input.data() + input.size() - 4;
    const std::size_t isize =
        std::size_t{t[0]} | std::size_t{t[1]} << 8 | std::size_t{t[2]} << 16 | std::size_t{t[3]} << 24;
    // Deflate cannot expand more than about 1032:1, so a larger claim is a lie.
    return std::min({isize, input.size() * 1032, kMaxReserve});
}

class Inflater {
  public:
    Inflater() {
        const int rc = inflateInit2(&s_, kGzipWindowBits);
        if (rc != Z_OK) throw UtilsError("gzip: cannot start decompression: " + ZlibMessage(s_, rc));
    }
    ~Inflater() { inflateEnd(&s_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& Stream() { return s_; }

  private:
    z_stream s_{};
};

class Deflater {
  public:
    Deflater() {
        const int rc =
            deflateInit2(&s_, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw UtilsError("gzip: cannot start compression: " + ZlibMessage(s_, rc));
    }
    ~Deflater() { deflateEnd(&s_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream& Stream() { return s_; }

  private:
    z_stream s_{};
};

}  // namespace

std::vector<uint8_t> GCompressUtil::Compress(std::span<const uint8_t> inputBytes) {
    Deflater deflater;
    z_stream& s = deflater.Stream();
    std::vector<uint8_t> out;
    out.reserve(std::min<std::size_t>(inputBytes.size() / 2 + 64, kMaxReserve));
    uint8_t buffer[kBufferSize];
    std::size_t consumed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (s.avail_in == 0 && consumed < inputBytes.size()) {
            const std::size_t piece = std::min(kMaxChunk, inputBytes.size() - consumed);
            s.next_in = const_cast<Bytef*>(inputBytes.data() + consumed);
            s.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        const int flush = consumed == inputBytes.size() ? Z_FINISH : Z_NO_FLUSH;
        s.next_out = buffer;
        s.avail_out = sizeof buffer;
        rc = deflate(&s, flush);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            throw UtilsError("gzip: compression failed: " + ZlibMessage(s, rc));
        }
        out.insert(out.end(), buffer, buffer + (sizeof buffer - s.avail_out));
    }
    return out;
}

std::vector<uint8_t> GCompressUtil::Compress(std::span<const uint8_t> inputBytes, std::size_t offset,
                                             std::size_t count) {
    return Compress(Slice(inputBytes, offset, count, "gzip compress"));
}

std::vector<uint8_t> GCompressUtil::DecompressBytes(std::span<const uint8_t> inputBytes) {
    return DecompressBytesUpTo(inputBytes, kMaxOutput);
}

std::vector<uint8_t> GCompressUtil::DecompressBytesUpTo(std::span<const uint8_t> inputBytes,
                                                        std::size_t maxOutput) {
    maxOutput = std::min(maxOutput, kMaxOutput);
    if (inputBytes.empty()) throw UtilsError("gzip: no data (an empty input is not a gzip member)");
    Inflater inflater;
    z_stream& s = inflater.Stream();
    // zlib writes straight into the output's free space (no bounce buffer to copy from). The
    // output starts at the member's own size claim, so a table inflates in one pass, and doubles
    // (from one buffer of kBufferSize) when the claim was short or absent.
    // One spare byte lets zlib read the trailer in the same pass when the claim is exact.
    std::vector<uint8_t> out(std::min(std::max(SizeHint(inputBytes) + 1, kBufferSize), maxOutput + 1));
    std::size_t produced = 0;
    std::size_t fed = 0;  // bytes of the input handed to zlib so far
    for (;;) {
        if (s.avail_in == 0 && fed < inputBytes.size()) {
            const std::size_t piece = std::min(kMaxChunk, inputBytes.size() - fed);
            s.next_in = const_cast<Bytef*>(inputBytes.data() + fed);
            s.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        if (produced == out.size()) {
            // One byte beyond the limit is room enough to learn that the data goes on.
            if (out.size() > maxOutput) {
                throw UtilsError("gzip: decompressed data exceeds the limit of " + std::to_string(maxOutput) +
                                 " bytes");
            }
            out.resize(std::min(out.size() * 2, maxOutput + 1));
        }
        const std::size_t room = std::min(out.size() - produced, kMaxChunk);
        s.next_out = out.data() + produced;
        s.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&s, Z_NO_FLUSH);
        const std::size_t k = room - s.avail_out;
        produced += k;
        if (rc == Z_STREAM_END) {
            if (s.avail_in == 0 && fed == inputBytes.size()) break;
            // Another member follows (RFC 1952 allows a series); anything else fails its header.
            const int reset = inflateReset(&s);
            if (reset != Z_OK) throw UtilsError("gzip: " + ZlibMessage(s, reset));
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR) {
            // No progress is possible without more input or more room: feed the next piece,
            // grow, or the member was cut short.
            if (k > 0 || s.avail_out == 0 || (s.avail_in == 0 && fed < inputBytes.size())) continue;
            throw UtilsError("gzip: truncated data (the member ends before its trailer)");
        }
        if (rc == Z_DATA_ERROR) throw UtilsError("gzip: invalid data: " + ZlibMessage(s, rc));
        if (rc == Z_NEED_DICT) throw UtilsError("gzip: invalid data: a preset dictionary is required");
        throw UtilsError("gzip: decompression failed: " + ZlibMessage(s, rc));
    }
    if (produced > maxOutput) {
        throw UtilsError("gzip: decompressed data exceeds the limit of " + std::to_string(maxOutput) +
                         " bytes");
    }
    out.resize(produced);
    return out;
}

std::vector<uint8_t> GCompressUtil::DecompressBytes(std::span<const uint8_t> inputBytes, std::size_t offset,
                                                    std::size_t count) {
    return DecompressBytes(Slice(inputBytes, offset, count, "gzip decompress"));
}

}  // namespace g::utils
