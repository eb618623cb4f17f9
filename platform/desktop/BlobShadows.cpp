/*
 * Places shadow discs by comparing axis-aligned world boxes, without testing triangles. One pass
 * collects the floor boxes, then a second finds the highest floor top under each caster's centre.
 * Casters with no floor below, or more than 4 units above it, get no disc, so results don't line
 * up with mesh indices.
 */
#include "platform/desktop/BlobShadows.h"

#include <algorithm>

namespace qv::desktop {
namespace {

struct Box3 {
    Vec3 min, max;
};

Box3 WorldBounds(const MeshInstance& m) {
    // The unit primitives fit in the unit cube (the capsule in 1 x 2 x 1).
    const float h = m.shape == PrimitiveShape::Capsule ? 1.0f : 0.5f;
    Box3 b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    // The bits of `i` pick each corner's signs: 5 gives +x, -y, +z. Taking all eight keeps the box
    // right under rotation.
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = m.world.TransformPoint({i & 1 ? 0.5f : -0.5f, i & 2 ? h : -h, i & 4 ? 0.5f : -0.5f});
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

bool IsFloor(const MeshInstance& m) {
    return !m.castShadow && (m.shape == PrimitiveShape::Box || m.shape == PrimitiveShape::Plane ||
                             m.shape == PrimitiveShape::Cylinder);
}

}  // namespace

std::vector<BlobShadow> FindBlobShadows(const FrameDescription& frame) {
    std::vector<Box3> floors;
    for (const MeshInstance& m : frame.meshes) {
        if (IsFloor(m)) floors.push_back(WorldBounds(m));
    }
    std::vector<BlobShadow> out;
    for (const MeshInstance& m : frame.meshes) {
        if (!m.castShadow) continue;
        const Box3 c = WorldBounds(m);
        const Vec3 mid = (c.min + c.max) * 0.5f;
        float top = -1e30f;
        for (const Box3& f : floors) {
            const bool under = mid.x >= f.min.x && mid.x <= f.max.x && mid.z >= f.min.z && mid.z <= f.max.z;
            // The 0.05 slack keeps a floor the caster has sunk into slightly: a bottom at 0.97
            // still finds a top at 1.0.
            if (under && f.max.y <= c.min.y + 0.05f) top = std::max(top, f.max.y);
        }
        const float height = c.min.y - top;
        if (top < -1e29f || height > 4) continue;
        BlobShadow s;
        s.centre = {mid.x, top + 0.01f, mid.z};
        s.radius = std::max(c.max.x - c.min.x, c.max.z - c.min.z) * 0.6f + 0.1f;
        // Height 2 gives 0.275; a sunken caster's negative height is clamped, capping strength at
        // 0.55.
        s.strength = 0.55f * (1 - std::max(height, 0.0f) / 4);
        out.push_back(s);
    }
    return out;
}

}  // namespace qv::desktop
