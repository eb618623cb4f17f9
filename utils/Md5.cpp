/*
 * Hashes a buffer held in memory in one pass: whole 64-byte blocks are read in place, and the
 * leftover bytes are padded in a stack buffer of one or two blocks. Both go through the same block
 * step, which updates four 32-bit words local to the call. Blocks must be fed in input order,
 * since each starts from the state the previous one left. The final words become the digest, which
 * can also be rendered as hex.
 */
#include "utils/Md5.h"

#include <cstring>

namespace g::utils {
namespace {

// T[i] = floor(2^32 * |sin(i + 1)|), RFC 1321 section 3.4.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Needs s in 1..31, as a shift by 32 would be undefined; kShift holds 4..23.
constexpr uint32_t RotateLeft(uint32_t x, unsigned s) {
    return (x << s) | (x >> (32 - s));
}

// Assembling by bytes makes the result independent of host byte order and alignment: 01 02 03 04
// loads as 0x04030201.
uint32_t LoadLittle(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLittle(uint32_t v, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One 64-byte block into the state. The loop's round and word choice are constants once the
// compiler unrolls it.
void Block(uint32_t state[4], const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittle(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (unsigned i = 0; i < 64; ++i) {
        uint32_t f;
        unsigned k;
        switch (i / 16) {
            case 0:
                f = (b & c) | (~b & d);
                k = i;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                // 5 is coprime to 16, so the round uses each word once: steps 16, 17, 18 take
                // words 1, 6, 11.
                k = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                k = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                k = (7 * i) % 16;
                break;
        }
        // Must be computed before the rotation below overwrites a and b; the sums wrap modulo
        // 2^32.
        const uint32_t next = b + RotateLeft(a + f + kT[i] + x[k], kShift[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

Md5::Digest Md5::Of(std::span<const uint8_t> bytes) {
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    // For 150 bytes, whole is 128 and left is 22.
    const std::size_t whole = bytes.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) Block(state, bytes.data() + at);

    // The tail, the 0x80 byte, zeros to 56 mod 64, then the length in bits, low byte first.
    uint8_t tail[128] = {};
    const std::size_t left = bytes.size() - whole;
    // An empty span may have a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (left > 0) std::memcpy(tail, bytes.data() + whole, left);
    tail[left] = 0x80;
    // The 0x80 byte and the length take 9 bytes, so 55 left over still fit one block while 56 need
    // two.
    const std::size_t tailSize = left < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    for (std::size_t at = 0; at < tailSize; at += 64) Block(state, tail + at);

    Digest digest;
    for (int i = 0; i < 4; ++i) StoreLittle(state[i], digest.data() + 4 * i);
    return digest;
}

std::string Md5::HexOf(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const Digest digest = Of(bytes);
    std::string hex;
    hex.reserve(32);
    for (const uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xf];
    }
    return hex;
}

}  // namespace g::utils
