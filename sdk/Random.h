#pragma once
/// The game's random draws (advert thresholds). One generator per process, seeded by the run
/// (`--seed`), so two headless runs with the same input draw the same numbers. The draw maps the
/// generator's output to a range without bias and without the standard library's distributions,
/// whose results differ between library versions.
#include <cstdint>

namespace qv {

class Random {
  public:
    /// Restarts the process's generator from `seed`.
    static void Seed(uint64_t seed);
    /// A whole number drawn uniformly from `min` to `max`, both included (`min` <= `max`).
    static int Range(int min, int max);
    /// The seed the generator last started from (0 until Seed is called).
    static uint64_t CurrentSeed();
    /// Where the generator's stream stands now (two runs drew alike when these match).
    static uint64_t State();
};

}  // namespace qv
