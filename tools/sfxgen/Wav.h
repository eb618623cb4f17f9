#pragma once
/// 16-bit mono PCM WAV files: writing, reading back, and the level figures a designer checks
/// instead of listening (peak, RMS, clipping, the jump where a loop wraps round).
#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

/// A canonical 44-byte-header WAV file of `samples`.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate);

struct WavData {
    int rate = 0;
    std::vector<int16_t> samples;
};
/// Reads a 16-bit mono PCM WAV (other chunks are skipped); throws std::runtime_error naming
/// what is wrong.
WavData DecodeWav(const std::vector<uint8_t>& bytes);

struct WavStats {
    double seconds = 0;
    double peakDb = -200;  ///< loudest sample, dBFS
    double rmsDb = -200;   ///< average power, dBFS
    int clipped = 0;       ///< samples at full scale
    double seam = 0;       ///< |last - first| as a fraction of full scale (what a loop jumps by)
    double p99Step = 0;    ///< the 99th percentile of |sample - previous|, same scale
};
WavStats Measure(const WavData& wav);

/// The bytes of the regular file `path` (no FIFO, no device), at most `maxBytes` of them; throws
/// std::runtime_error "PATH: cause" otherwise, `what` naming what the file was to be.
std::string ReadFileCapped(const std::string& path, std::uintmax_t maxBytes, const std::string& what);
/// The largest WAV file ReadBytes reads: two minutes at 96 kHz are 23 MB.
constexpr std::uintmax_t kMaxWavBytes = std::uintmax_t{64} << 20;
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sfx
