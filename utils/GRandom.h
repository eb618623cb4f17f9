#pragma once
/// GRandom: a seeded pseudo-random generator giving exactly the sequences of
/// java.util.Random (the 48-bit linear congruential generator of the Java SE documentation) for
/// the same seed: the same ints, booleans, floats, doubles and bytes, and the same state after each
/// draw. Unlike the Java class there is no unseeded constructor, no 64-bit or Gaussian draw, and
/// the state is a plain field: not thread-safe, one owner at a time.
#include <cstdint>
#include <vector>

namespace g::utils {

class GRandom {
  public:
    /// Generator with state `initialScramble(seed)`.
    explicit GRandom(int64_t seedValue);
    /// Restarts the sequence `GRandom(seed)` produces.
    void setSeed(int64_t seedValue);
    /// Any 32-bit value: `next(32)`.
    int32_t nextInt() { return static_cast<int32_t>(Step() >> 16); }
    /// A value in 0 .. n - 1, every one equally likely; n <= 0 is an error (UtilsError).
    int32_t nextInt(int32_t n);
    bool nextBoolean();
    /// In [0, 1): `next(24)` * 2^-24; the largest value is 1 - 2^-24.
    float nextFloat();
    /// In [0, 1): (`next(26)` * 2^27 + `next(27)`) * 2^-53, the 26-bit draw first.
    double nextDouble();
    /// Fills `bytes`, four per 32-bit draw, low byte first; a last group of fewer than four bytes
    /// discards the rest of its draw.
    void nextBytes(std::vector<uint8_t>& bytes);

  protected:
    /// For derived classes to call: one step, then the top `bits` bits (1 <= bits <= 32, else an
    /// error) of the new state. Not virtual, so it cannot change what the draws above return; that
    /// keeps `nextInt()` a few inlined instructions.
    int32_t next(int32_t bits);

  private:
    friend struct GRandomTestPeer;  // tests read and set `seed` to check the state after each draw

    /// One step of the generator; returns the new 48-bit state. Unsigned: wraps without UB.
    uint64_t Step() {
        const uint64_t s = (static_cast<uint64_t>(seed) * static_cast<uint64_t>(multiplier) +
                            static_cast<uint64_t>(addend)) &
                           static_cast<uint64_t>(mask);
        seed = static_cast<int64_t>(s);
        return s;
    }
    int32_t next31() { return static_cast<int32_t>(Step() >> 17); }
    static int64_t initialScramble(int64_t seedValue);
    /// Kept from the original for fidelity; no operation calls it.
    static int64_t seedUniquifier();

    int64_t seed;
    static constexpr int64_t multiplier = 0x5DEECE66DLL;
    static constexpr int64_t addend = 0xBLL;
    static constexpr int64_t mask = (int64_t{1} << 48) - 1;
    static constexpr int32_t INT_SIZE = 32;
    static constexpr int32_t BYTE_SIZE = 8;
    static inline int64_t seedUnique = 8682522807148012LL;  // read only by seedUniquifier
    [[maybe_unused]] double nextNextGaussian = 0.0;         // no operation reads or writes it
    bool haveNextNextGaussian = false;                      // cleared by setSeed, never read
};

}  // namespace g::utils
