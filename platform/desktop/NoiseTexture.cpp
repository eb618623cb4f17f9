/*
 * Generates a square, seamlessly repeating tile of RGBA texels: smooth noise in red, fine grain in
 * green, a stone and mortar pattern in blue and a tone for each stone in alpha. Hash turns lattice
 * coordinates into bits, Unit turns bits into a fraction, and Value blends those fractions into
 * noise. Lattice coordinates wrap before hashing, which makes opposite edges meet. The seeds are
 * constants, so each call returns the same texels.
 */
#include "platform/desktop/NoiseTexture.h"

#include <algorithm>
#include <cmath>

namespace qv::desktop {
namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow by definition, which the mixing relies on.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Unit(uint32_t h) {
    // Uses the low 16 bits only, so callers shift the hash to draw further values from it.
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

/// Value noise of `cells` cells across the tile, wrapping at its edges.
float Value(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int cx, int cy) {
        const auto wx = static_cast<uint32_t>((cx % cells + cells) % cells);
        const auto wy = static_cast<uint32_t>((cy % cells + cells) % cells);
        return Unit(Hash(wx, wy, seed));
    };
    // Smoothstep weights (0.25 becomes about 0.156) have zero slope at cell borders, which hides
    // the lattice lines.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

uint8_t Byte(float v) {
    // Clamped first because converting an out-of-range float to a byte is undefined; adding 0.5
    // rounds, so 0.5 gives 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

std::vector<uint8_t> MakeNoiseTexels() {
    std::vector<uint8_t> out(static_cast<size_t>(kNoiseSize) * kNoiseSize * 4);
    constexpr int kCells = 6;  // stone cells across the tile
    for (int y = 0; y < kNoiseSize; ++y) {
        for (int x = 0; x < kNoiseSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kNoiseSize;
            const float v = (static_cast<float>(y) + 0.5f) / kNoiseSize;
            // The weights sum to 1, which keeps the result within 0..1, and whole cell counts let
            // each layer wrap.
            const float smooth =
                0.5f * Value(u, v, 4, 1) + 0.3f * Value(u, v, 8, 2) + 0.2f * Value(u, v, 16, 3);
            const float grain = 0.6f * Value(u, v, 32, 4) + 0.4f * Value(u, v, 64, 5);
            // Stone: the distance to the nearest and second nearest jittered cell centre; their
            // difference is small along the mortar lines.
            float d1 = 9, d2 = 9;
            uint32_t nearest = 0;
            const float cx = u * kCells, cy = v * kCells;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const int gx = static_cast<int>(std::floor(cx)) + i,
                              gy = static_cast<int>(std::floor(cy)) + j;
                    // Adding kCells makes negative remainders positive: with 6 cells, -1 becomes 5
                    // and 6 becomes 0.
                    const auto wx = static_cast<uint32_t>((gx % kCells + kCells) % kCells);
                    const auto wy = static_cast<uint32_t>((gy % kCells + kCells) % kCells);
                    const uint32_t h = Hash(wx, wy, 9);
                    // The centre stays between 0.2 and 0.8 of its cell. It uses the unwrapped gx,
                    // so distances stay right across the tile's edge, while the hash uses the
                    // wrapped one.
                    const float px = static_cast<float>(gx) + 0.2f + 0.6f * Unit(h);
                    const float py = static_cast<float>(gy) + 0.2f + 0.6f * Unit(h >> 7);
                    const float d = std::hypot(px - cx, py - cy);
                    if (d < d1) {
                        // The former nearest becomes the second nearest, so it is saved before d1
                        // is overwritten.
                        d2 = d1;
                        d1 = d;
                        nearest = h;
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            // 0 where two centres are equally near, 0.6 at a difference of 0.1, and full from 1/6
            // on, inside the stone.
            const float mortar = std::clamp((d2 - d1) * 6.0f, 0.0f, 1.0f);
            uint8_t* t = &out[(static_cast<size_t>(y) * kNoiseSize + static_cast<size_t>(x)) * 4];
            t[0] = Byte(smooth);
            t[1] = Byte(grain);
            t[2] = Byte(mortar);
            // Taken from the nearest centre's hash, so the value is constant across one stone.
            t[3] = Byte(Unit(nearest >> 3));
        }
    }
    return out;
}

}  // namespace qv::desktop
