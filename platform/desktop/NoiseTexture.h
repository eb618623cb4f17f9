#pragma once
/// The one picture the procedural materials read, made at start-up rather than loaded: a
/// tileable RGBA texture of noise (smooth layered noise, fine grain, stone cells with their
/// mortar, a value per cell). One texture fetch is far cheaper than noise worked out per pixel
/// on software GL.
#include <cstdint>
#include <vector>

namespace qv::desktop {

inline constexpr int kNoiseSize = 128;

/// kNoiseSize x kNoiseSize RGBA8 texels, the same on every run.
std::vector<uint8_t> MakeNoiseTexels();

}  // namespace qv::desktop
