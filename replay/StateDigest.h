#pragma once
/// A fingerprint of the run's state after a frame, so a replay can tell the first frame at which
/// it went another way than the recorded run (see docs/input-script.md, "Recordings").
///
/// 64-bit FNV-1a over, in this order: the frame count, scaled and real time and the time scale;
/// the loaded level; the frame's latched input (so an input moved by one frame shows in that very
/// frame, even where the game takes no notice of it yet); every object of the scene tree depth-first in scene
/// order (name, own active flag, local position, rotation and scale; a rigid body's velocity and spin; a
/// character controller's velocity); every preference (key, kind, value; sorted by key); the random
/// generator's state. Floats go in by their bits, so two runs match only when they are the same
/// run bit for bit.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Fnv1a {
  public:
    void Bytes(const void* data, size_t size);
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void F32(float v) { Bytes(&v, sizeof v); }
    void F64(double v) { Bytes(&v, sizeof v); }
    /// The length first, so "ab"+"c" and "a"+"bc" differ.
    void Text(std::string_view s) {
        U64(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return hash_; }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

/// The digest of the process's engine, preferences store and random generator as they are now.
uint64_t StateDigest();

/// 16 lower-case hex digits.
std::string DigestText(uint64_t digest);

}  // namespace qv
