#include "utils/GRandom.h"

#include <algorithm>
#include <string>

#include "utils/UtilsError.h"

namespace g::utils {

GRandom::GRandom(int64_t seedValue) : seed(initialScramble(seedValue)) {}

void GRandom::setSeed(int64_t seedValue) {
    seed = initialScramble(seedValue);
    haveNextNextGaussian = false;
}

int64_t GRandom::initialScramble(int64_t seedValue) {
    return (seedValue ^ multiplier) & mask;
}

int64_t GRandom::seedUniquifier() {
    return static_cast<int64_t>(static_cast<uint64_t>(seedUnique) * 181783497276652981ULL);
}

int32_t GRandom::next(int32_t bits) {
    if (bits < 1 || bits > 32) {
        throw UtilsError("GRandom::next: bits must be 1..32, got " + std::to_string(bits));
    }
    // Logical shift of the 48-bit state, then truncation to 32 bits (modular since C++20).
    return static_cast<int32_t>(Step() >> (48 - bits));
}

int32_t GRandom::nextInt(int32_t n) {
    if (n <= 0) throw UtilsError("GRandom::nextInt: n must be positive, got " + std::to_string(n));
    int32_t r = next31();
    const int32_t m = n - 1;
    if ((n & m) == 0) {
        // Power of two: the high-order bits of the draw (its low bits are the weakest of an LCG).
        return static_cast<int32_t>((static_cast<int64_t>(n) * r) >> 31);
    }
    // Reject draws in the incomplete last block of 2^31: u - r + m overflows to negative there.
    // The sum is computed unsigned and reinterpreted, which is Java's wrapping int arithmetic.
    for (int32_t u = r; static_cast<int32_t>(static_cast<uint32_t>(u) - static_cast<uint32_t>(r = u % n) +
                                             static_cast<uint32_t>(m)) < 0;
         u = next31()) {
    }
    return r;
}

bool GRandom::nextBoolean() {
    return (Step() >> 47) != 0;
}

float GRandom::nextFloat() {
    // Exact: a 24-bit integer times a power of two.
    return static_cast<float>(static_cast<int32_t>(Step() >> 24)) * 0x1p-24f;
}

double GRandom::nextDouble() {
    const int64_t high = static_cast<int64_t>(Step() >> 22);  // next(26)
    const int64_t low = static_cast<int64_t>(Step() >> 21);   // next(27)
    return static_cast<double>((high << 27) + low) * 0x1p-53;
}

void GRandom::nextBytes(std::vector<uint8_t>& bytes) {
    const size_t length = bytes.size();
    constexpr size_t perDraw = INT_SIZE / BYTE_SIZE;
    for (size_t i = 0; i < length;) {
        int32_t rnd = nextInt();
        for (size_t k = std::min(length - i, perDraw); k-- > 0; rnd >>= BYTE_SIZE) {
            bytes[i++] = static_cast<uint8_t>(rnd);
        }
    }
}

}  // namespace g::utils
