#include "sdk/Random.h"

#include <mutex>

namespace qv {
namespace {

// SplitMix64: tiny, fast, and every seed (0 included) gives a full-quality stream.
struct Generator {
    uint64_t seed = 0;
    uint64_t state = 0;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
Generator& Gen() {
    static Generator g;
    return g;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(Mutex());
    Gen().seed = seed;
    Gen().state = seed;
}

uint64_t Random::CurrentSeed() {
    std::lock_guard lock(Mutex());
    return Gen().seed;
}

uint64_t Random::State() {
    std::lock_guard lock(Mutex());
    return Gen().state;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::lock_guard lock(Mutex());
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // Rejection of the top partial block keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v = Gen().Next();
    while (v >= limit) v = Gen().Next();
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(v % span));
}

}  // namespace qv
