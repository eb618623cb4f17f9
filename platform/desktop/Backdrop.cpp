#include "platform/desktop/Backdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/NoiseTexture.h"

namespace qv::desktop {
namespace {

float Fract(float v) {
    return v - std::floor(v);
}

/// One channel of the noise texture along a row, filtered and wrapping as the GPU's would.
float Noise(const std::vector<uint8_t>& noise, float u, float v, int channel) {
    const float x = Fract(u) * kNoiseSize - 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const float t = x - static_cast<float>(x0);
    const int row = static_cast<int>(Fract(v) * kNoiseSize) % kNoiseSize;
    auto at = [&](int col) {
        const int c = (col % kNoiseSize + kNoiseSize) % kNoiseSize;
        return noise[(static_cast<size_t>(row) * kNoiseSize + static_cast<size_t>(c)) * 4 +
                     static_cast<size_t>(channel)] /
               255.0f;
    };
    return at(x0) + (at(x0 + 1) - at(x0)) * t;
}

struct Theme {
    float hills = 0, forest = 0, castle = 0;
};

float Skyline(const std::vector<uint8_t>& noise, const Theme& theme, float u, float seed) {
    const float rolling = Noise(noise, u * 0.13f, seed, 0);
    const float tree = 1 - std::fabs(Fract(u * 3.1f) * 2 - 1);
    const float trees = tree * (0.5f + Noise(noise, u * 0.41f, seed + 0.3f, 1)) * 0.06f;
    const float tower = Fract(u * 0.55f + seed) <= 0.16f ? 1.0f : 0.0f;
    const float crenel = Fract(u * 9.0f) >= 0.5f ? 0.012f : 0.0f;
    const float wall = Fract(u * 0.55f + seed + 0.3f) <= 0.4f ? 0.03f : 0.0f;
    const float castle = tower * (0.1f + crenel) + wall;
    return rolling * (0.09f + 0.05f * theme.hills) + theme.forest * trees + theme.castle * castle;
}

}  // namespace

std::vector<float> MakeSkyline(const CameraView& camera, const std::vector<uint8_t>& noise, float horizon,
                               float aspect) {
    Theme theme;
    if (camera.backdrop == Backdrop::Hills) theme.hills = 1;
    if (camera.backdrop == Backdrop::Forest) theme.forest = 1;
    if (camera.backdrop == Backdrop::Castle) theme.castle = 1;
    std::vector<float> out(static_cast<size_t>(kSkylineColumns) * 4, -1.0f);
    const float camX = camera.position.x, camY = camera.position.y;
    const float clouds = std::clamp(camera.clouds, 0.0f, 1.0f);
    for (int i = 0; i < kSkylineColumns; ++i) {
        const float ndc = (static_cast<float>(i) + 0.5f) / kSkylineColumns * 2 - 1;
        const float x = ndc * aspect;
        float* column = &out[static_cast<size_t>(i) * 4];
        // A row of puffs drifting slowly: each column's cloud spans around a wavy middle line,
        // as thick as the noise there is above the threshold the amount of cloud sets.
        const float u = x * 0.35f + camX * 0.003f + camera.time * 0.004f;
        const float puff =
            Noise(noise, u, 0.45f, 0) + 0.3f * Noise(noise, u * 2.3f, 0.7f, 0) - (0.95f - 0.3f * clouds);
        const float middle = horizon + (1 - horizon) * (0.55f + 0.08f * Noise(noise, u * 0.5f, 0.1f, 0));
        // The square root rounds each puff's top.
        // Lowered a little, so a puff's ends close off instead of trailing as hair-thin lines
        // (which a tall window stretches across the sky).
        const float half = std::max(std::sqrt(std::max(puff, 0.0f)) * 0.12f - 0.012f, 0.0f);
        column[2] = half > 0 ? middle - half * 0.6f : -2.0f;
        column[3] = half > 0 ? middle + half : -2.0f;
        if (camera.backdrop == Backdrop::None) continue;
        column[0] = horizon - 0.04f + Skyline(noise, theme, x * 2.0f + camX * 0.05f, 0.2f) - camY * 0.004f;
        column[1] =
            horizon - 0.09f + Skyline(noise, theme, x * 1.4f + camX * 0.11f + 17.0f, 0.6f) - camY * 0.008f;
    }
    return out;
}

}  // namespace qv::desktop
