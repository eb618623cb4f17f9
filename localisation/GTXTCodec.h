#pragma once
/// GTXTCodec: the byte layout of a text-table file, both ways. A file is two mask bytes K0 and K1
/// followed by one gzip member whose first and last four bytes, read as big-endian words, are
/// XORed with K0 and K1 sign-extended to 32 bits. The payload is UTF-8 tab-separated text, used
/// as it is: the game's strings are UTF-8 already, so decoding it is taking its bytes.
///
/// Every failure throws `qv::Error` naming the table and the cause.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace g::txt {

class GTXTCodec {
  public:
    /// Masks, or unmasks (the step is its own inverse), the head and tail words of the gzip
    /// member `member` in place: head with `k0`, then tail with `k1`. Needs at least 4 bytes.
    static void ApplyMask(std::span<uint8_t> member, uint8_t k0, uint8_t k1);

    /// The whole table file for `payload`: K0, K1, then the masked gzip member of `payload`.
    static std::vector<uint8_t> Pack(std::span<const uint8_t> payload, uint8_t k0, uint8_t k1);

    /// The decompressed payload bytes of the table file `fileData` (unmasked, gunzipped, not yet
    /// decoded; at most kMaxTextBytes). `tableName` (a resource path or file name) goes into
    /// error messages.
    static std::vector<uint8_t> Unpack(std::span<const uint8_t> fileData, std::string_view tableName);

    /// Length of the longest prefix of `bytes` that is valid UTF-8 (all of it for a valid text:
    /// no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence).
    static std::size_t ValidUtf8Prefix(std::span<const uint8_t> bytes);

    /// The whole file at `path`. Throws when it is not a readable regular file, or when it is
    /// longer than kMaxTextBytes (checked before reading).
    static std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

    /// Writes `bytes` to `path` through a temporary file beside it and a rename, so a failed
    /// write never leaves a half-written table behind.
    static void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

    /// Largest decompressed text of a table, and largest file ReadFile reads. A language's
    /// table is tens of kilobytes; the cap stops a gzip bomb (megabytes that inflate to
    /// gigabytes) as soon as its output passes it, in the game and in the tool alike.
    static constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;

    /// Files shorter than this cannot hold the mask bytes and the head and tail words.
    static constexpr std::size_t kMinFileSize = 6;
};

}  // namespace g::txt
