// The primitive meshes wind every triangle counter-clockwise seen from outside, as their
// normals point: the renderer culls the far side of closed shapes on that.
#include <gtest/gtest.h>

#include "platform/desktop/Primitives.h"

namespace qv::desktop {
namespace {

Vec3 At(const MeshData& m, uint16_t index, int offset) {
    const float* v = &m.vertices[size_t{index} * 8 + static_cast<size_t>(offset)];
    return {v[0], v[1], v[2]};
}

TEST(Primitives, EveryTriangleFacesTheWayItsNormalsPoint) {
    for (PrimitiveShape shape : {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                 PrimitiveShape::Cylinder, PrimitiveShape::Plane})
        for (int detail : {0, 1}) {
            const MeshData m = MakePrimitive(shape, detail);
            ASSERT_EQ(m.indices.size() % 3, 0u);
            int faced = 0;
            for (size_t t = 0; t < m.indices.size(); t += 3) {
                const uint16_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
                const Vec3 facing = Cross(At(m, b, 0) - At(m, a, 0), At(m, c, 0) - At(m, a, 0));
                if (facing.Length() < 1e-7f) continue;  // the poles' folded triangles
                const Vec3 normals = At(m, a, 3) + At(m, b, 3) + At(m, c, 3);
                EXPECT_GT(Dot(facing, normals), 0)
                    << static_cast<int>(shape) << " detail " << detail << " triangle " << t / 3;
                ++faced;
            }
            EXPECT_GT(faced, 0);
        }
}

TEST(Primitives, ABoxListsItsFaceTowardsMinusZFirst) {
    const MeshData box = MakePrimitive(PrimitiveShape::Box);
    for (size_t i = 0; i < box.indices.size(); ++i)
        EXPECT_EQ(At(box, box.indices[i], 3).z == -1, i < size_t{kBoxFrontIndices}) << i;
}

}  // namespace
}  // namespace qv::desktop
