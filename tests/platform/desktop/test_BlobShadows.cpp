// Blob shadows are found on the frame description: on the highest floor under a caster.
#include <gtest/gtest.h>

#include "platform/desktop/BlobShadows.h"

namespace qv::desktop {
namespace {

MeshInstance Box(Vec3 at, Vec3 size, bool casts) {
    MeshInstance m;
    m.world = Mat4::Trs(at, Quat(), size);
    m.castShadow = casts;
    return m;
}

TEST(BlobShadows, LieOnTheHighestFloorBelowTheCasterAndFadeWithHeight) {
    FrameDescription f;
    f.meshes.push_back(Box({0, -0.5f, 0}, {10, 1, 2}, false));         // floor, top at 0
    f.meshes.push_back(Box({0, 1.0f, 0}, {2, 0.2f, 2}, false));        // a ledge above the caster's feet
    f.meshes.push_back(Box({3, 0.75f, 0}, {0.5f, 1.5f, 0.5f}, true));  // standing on the floor
    f.meshes.push_back(Box({-3, 2.5f, 0}, {0.5f, 1, 0.5f}, true));     // in the air above the floor
    f.meshes.push_back(Box({30, 1, 0}, {0.5f, 1, 0.5f}, true));        // over nothing
    const std::vector<BlobShadow> s = FindBlobShadows(f);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0].centre.x, 3, 1e-4);
    EXPECT_NEAR(s[0].centre.y, 0.01f, 1e-4);
    EXPECT_NEAR(s[1].centre.y, 0.01f, 1e-4);
    EXPECT_GT(s[0].strength, s[1].strength);
    EXPECT_GT(s[1].strength, 0);
}

}  // namespace
}  // namespace qv::desktop
