#include "localisation/GTXTCodec.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>
#include <system_error>

#include <libdeflate.h>

#include "engine/Error.h"
#include "engine/OutsideText.h"
#include "engine/Utf8.h"
#include "utils/GCompressUtil.h"

namespace g::txt {
namespace {

uint32_t ReadWordBE(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void WriteWordBE(uint8_t* p, uint32_t w) {
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

// The key byte is a signed 8-bit value widened to 32 bits: 0x80..0xFF set the upper 24 bits.
uint32_t SignExtend(uint8_t k) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(k)));
}

std::string TableError(std::string_view tableName, std::string_view cause) {
    return "Text table " + std::string(tableName) + ": " + std::string(cause);
}

// The members of a gzip series, decompressed by libdeflate into one buffer that starts at the
// last member's size claim (exact for a table, which is one member) and doubles when short.
// None when libdeflate refuses the data or it would pass the size cap: the caller then runs
// zlib's streaming reader, which gives the same bytes for good data and the words of the error
// for bad.
// `overLimit` is set when good data goes on past `maxOutput`: the streaming reader would stop
// there too, with the words the caller then gives.
std::optional<std::vector<uint8_t>> InflateWhole(std::span<const uint8_t> member, std::size_t maxOutput,
                                                 bool& overLimit) {
    if (member.size() < 18) return std::nullopt;
    struct Decompressor {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Decompressor() {
            if (d) libdeflate_free_decompressor(d);
        }
    } dec;
    if (!dec.d) return std::nullopt;
    const uint8_t* t = member.data() + member.size() - 4;
    const std::size_t claim =
        std::size_t{t[0]} | std::size_t{t[1]} << 8 | std::size_t{t[2]} << 16 | std::size_t{t[3]} << 24;
    std::vector<uint8_t> out;
    // Deflate cannot expand more than about 1032:1, so a larger claim is a lie.
    out.resize(std::max<std::size_t>(std::min<std::size_t>({claim, member.size() * 1032, maxOutput}), 1));
    std::size_t in = 0, produced = 0;
    while (in < member.size()) {
        std::size_t used = 0, made = 0;
        const libdeflate_result rc =
            libdeflate_gzip_decompress_ex(dec.d, member.data() + in, member.size() - in,
                                          out.data() + produced, out.size() - produced, &used, &made);
        if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) {
            if (out.size() >= maxOutput) {
                overLimit = true;
                return std::nullopt;
            }
            out.resize(std::min(out.size() * 2, maxOutput));
            continue;  // the member again, with more room
        }
        if (rc != LIBDEFLATE_SUCCESS) return std::nullopt;
        in += used;
        produced += made;
    }
    out.resize(produced);
    return out;
}

}  // namespace

void GTXTCodec::ApplyMask(std::span<uint8_t> member, uint8_t k0, uint8_t k1) {
    const std::size_t n = member.size();
    if (n < 4) throw qv::Error("Text table mask: a member of " + std::to_string(n) + " bytes has no words");
    // Head then tail, in that order: for a member under 8 bytes the words overlap (such a member is
    // never valid gzip, and decompression then rejects it).
    const uint32_t head = ReadWordBE(member.data()) ^ SignExtend(k0);
    WriteWordBE(member.data(), head);
    const uint32_t tail = ReadWordBE(member.data() + n - 4) ^ SignExtend(k1);
    WriteWordBE(member.data() + n - 4, tail);
}

std::vector<uint8_t> GTXTCodec::Pack(std::span<const uint8_t> payload, uint8_t k0, uint8_t k1) {
    std::vector<uint8_t> member = g::utils::GCompressUtil::Compress(payload);
    ApplyMask(member, k0, k1);
    std::vector<uint8_t> file;
    file.reserve(member.size() + 2);
    file.push_back(k0);
    file.push_back(k1);
    file.insert(file.end(), member.begin(), member.end());
    return file;
}

std::vector<uint8_t> GTXTCodec::Unpack(std::span<const uint8_t> fileData, std::string_view tableName) {
    if (fileData.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw qv::Error(
            TableError(tableName, "length " + std::to_string(fileData.size()) + " overflows a 32-bit count"));
    }
    if (fileData.size() < kMinFileSize) {
        throw qv::Error(TableError(tableName, "read error: " + std::to_string(fileData.size()) +
                                                  " bytes is too short for a table file"));
    }
    std::vector<uint8_t> member(fileData.begin() + 2, fileData.end());
    ApplyMask(member, fileData[0], fileData[1]);
    bool overLimit = false;
    if (std::optional<std::vector<uint8_t>> fast = InflateWhole(member, kMaxTextBytes, overLimit))
        return std::move(*fast);
    if (overLimit) {
        throw qv::Error(TableError(tableName, "read error: gzip: decompressed data exceeds the limit of " +
                                                  std::to_string(kMaxTextBytes) + " bytes"));
    }
    try {
        return g::utils::GCompressUtil::DecompressBytesUpTo(member, kMaxTextBytes);
    } catch (const std::runtime_error& e) {
        throw qv::Error(TableError(tableName, std::string("read error: ") + e.what()));
    }
}

std::size_t GTXTCodec::ValidUtf8Prefix(std::span<const uint8_t> bytes) {
    return qv::utf8::ValidPrefix(bytes.data(), bytes.size());
}

std::vector<uint8_t> GTXTCodec::ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = qv::ReadWholeFile(path, kMaxTextBytes, "a text table");
    } catch (const qv::Error& e) {
        // "PATH: cause" -> "Text table PATH: cause"
        throw qv::Error("Text table " + std::string(e.what()));
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void GTXTCodec::WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw qv::Error(TableError(path.string(), "cannot create the file"));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw qv::Error(TableError(path.string(), "write error"));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw qv::Error(TableError(path.string(), "cannot replace the file: " + ec.message()));
    }
}

}  // namespace g::txt
