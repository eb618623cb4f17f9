/*
 * Moves capsule controllers against boxes and checks where they stop and which contacts they
 * report. A typical test builds its scene with the fixture's helpers, calls Move with one frame's
 * displacement and reads the hits gathered by a Recorder on the same object; these pile up until
 * the test clears them. Engine steps are separate from moves and matter most where something else
 * moves into an idle controller. Expected positions follow from radius 0.3, half height 0.8 and a
 * skin of 0.02: at rest on y = 0 the centre is at 0.82 and Feet returns 0.02.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace qv::test {
namespace {

using ControllerTest = PhysicsTest;

void ExpectNormal(const ControllerHit& h, Vec3 n, float tol = 1e-3f) {
    EXPECT_NEAR(h.normal.x, n.x, tol);
    EXPECT_NEAR(h.normal.y, n.y, tol);
    EXPECT_EQ(h.normal.z, 0);
}

TEST_F(ControllerTest, RunningAlongAFlatFloorReportsTheFloorEveryFrame) {
    SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Recorder* rec;
    auto* cc = Controller("Knight", {0, 0, 0}, &rec);
    for (int frame = 0; frame < 20; ++frame) {
        rec->hits.clear();
        cc->Move({0.1f, 0, 0});
        // The move is purely horizontal, so this contact has to come from a probe downwards, not
        // from the sweep itself.
        ASSERT_EQ(rec->hits.size(), 1u) << "frame " << frame;
        ExpectNormal(rec->hits[0], {0, 1, 0});
        EXPECT_EQ(rec->hits[0].object, floor);
        EXPECT_TRUE(cc->IsGrounded());
        Steps(1);
    }
    EXPECT_NEAR(cc->Owner().Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(Feet(*cc), 0.02f, 0.01f);  // resting in its skin above the floor
}

TEST_F(ControllerTest, AZeroMoveAndTheFirstMoveOfAJumpReportNothing) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Recorder* rec;
    auto* cc = Controller("Knight", {0, 0, 0}, &rec);
    // Finds the floor once first, so the silence that follows comes from the moves and not from a
    // missing floor.
    cc->Move({0.1f, 0, 0});
    ASSERT_EQ(rec->hits.size(), 1u);
    rec->hits.clear();
    const Vec3 before = cc->Owner().Position();
    cc->Move({0, 0, 0});
    EXPECT_TRUE(rec->hits.empty());
    EXPECT_EQ(cc->Owner().Position(), before);
    // The rise has to survive whole: a probe snapping back to the nearby floor would report a hit
    // and undo the 0.02.
    cc->Move({0.02f, 0.02f, 0});
    EXPECT_TRUE(rec->hits.empty());
    EXPECT_NEAR(cc->Owner().Position().y, before.y + 0.02f, 1e-5f);
}

TEST_F(ControllerTest, RunningOffALedgeReportsTheCornerTiltedThenNothing) {
    Box("Ledge", {-10, -0.5f, 0}, {20, 1, 1});  // top at y = 0, edge at x = 0
    Recorder* rec;
    auto* cc = Controller("Knight", {-0.5f, 0, 0}, &rec);
    enum Phase { Floor, Corner, Air } phase = Floor;
    int cornerFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        rec->hits.clear();
        cc->Move({0.05f, 0, 0});
        if (rec->hits.empty()) {
            phase = Air;
            continue;
        }
        ASSERT_NE(phase, Air) << "a contact came back after the ledge was left, frame " << frame;
        ASSERT_EQ(rec->hits.size(), 1u);
        const Vec3 n = rec->hits[0].normal;
        EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
        // With the centre 0.05 past the edge and a radius of 0.3, the normal's x is about 0.05 /
        // 0.3 and its y about 0.986, clearly below the limit for a flat floor.
        if (n.y < 0.999f) {
            EXPECT_GT(n.x, 0);  // the corner is behind the capsule
            phase = Corner;
            ++cornerFrames;
        } else {
            EXPECT_EQ(phase, Floor);
        }
    }
    EXPECT_EQ(phase, Air);
    EXPECT_GT(cornerFrames, 0);
    // A missed probe keeps the height it had.
    const float y = cc->Owner().Position().y;
    cc->Move({0.05f, 0, 0});
    EXPECT_FLOAT_EQ(cc->Owner().Position().y, y);
}

// A fall ends where its own sweep meets the floor: no probe pulls it down early.
TEST_F(ControllerTest, AFallOntoAFloorAQuarterBelowLandsInTheFrameItReachesIt) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Recorder* rec;
    auto* cc = Controller("Knight", {0, 0.25f, 0}, &rec);
    // Feet starts at 0.27 and passes 0.17 and 0.07 without contact; the third move then has only
    // 0.05 to go before the skin meets the floor.
    for (int frame = 1; frame <= 2; ++frame) {
        cc->Move({0, -0.1f, 0});
        EXPECT_TRUE(rec->hits.empty()) << "frame " << frame;
        EXPECT_NEAR(Feet(*cc), 0.27f - 0.1f * static_cast<float>(frame), 1e-4f);
    }
    cc->Move({0, -0.1f, 0});  // reaches the floor 0.05 into this move
    ASSERT_EQ(rec->hits.size(), 1u);
    ExpectNormal(rec->hits[0], {0, 1, 0});
    EXPECT_NEAR(Feet(*cc), 0.02f, 0.01f);
}

// Without a probe a walking controller keeps to its plane over an edge, as a skeleton does.
TEST_F(ControllerTest, AWalkingMoveWithoutAProbeKeepsItsHeightOverAStep) {
    Box("Upper", {-10, -0.5f, 0}, {20, 1, 1});  // top at y = 0, edge at x = 0
    Box("Lower", {10, -0.7f, 0}, {20, 1, 1});   // top at y = -0.2
    auto* cc = Controller("Skeleton", {-0.5f, 0, 0});
    // A zero step offset switches the probe off. The 40 moves end at x = 1.5, well past the edge,
    // where a probe could have lowered the controller by 0.2.
    cc->stepOffset = 0;
    const float y = cc->Owner().Position().y;
    for (int frame = 0; frame < 40; ++frame) cc->Move({0.05f, 0, 0});
    EXPECT_FLOAT_EQ(cc->Owner().Position().y, y);
}

struct Surface {
    const char* name;
    Vec3 pos, size;
    float turnZ;
    Vec3 feet;    // where the controller starts
    Vec3 move;    // per frame
    Vec3 normal;  // expected among the contacts
};

class ControllerSurfaces : public PhysicsTest, public ::testing::WithParamInterface<Surface> {};

// The floor can be touched too, so contacts with other objects are skipped. The run ends at the
// first frame that touches the named surface, or fails after 60.
TEST_P(ControllerSurfaces, ReportsTheSurfaceNormal) {
    const Surface& s = GetParam();
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    SceneObject* surface = Box(s.name, s.pos, s.size, false, s.turnZ);
    Recorder* rec;
    auto* cc = Controller("Knight", s.feet, &rec);
    bool seen = false;
    for (int frame = 0; frame < 60 && !seen; ++frame) {
        rec->hits.clear();
        cc->Move(s.move);
        for (const auto& h : rec->hits) {
            if (h.object != surface) continue;
            ExpectNormal(h, s.normal, 2e-3f);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

const float kSin30 = 0.5f, kCos30 = std::sqrt(3.0f) / 2;
// For the slope, turning up (0, 1) by 30 degrees counterclockwise gives (-sin 30, cos 30), about
// (-0.5, 0.866). Each row's name becomes part of a test name, so it must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, ControllerSurfaces,
    ::testing::Values(
        Surface{"Slope", {5, 0, 0}, {10, 1, 1}, 30, {-1, 0, 0}, {0.1f, -0.05f, 0}, {-kSin30, kCos30, 0}},
        Surface{"WallRight", {2.5f, 2, 0}, {1, 4, 1}, 0, {0, 0, 0}, {0.1f, 0, 0}, {-1, 0, 0}},
        Surface{"WallLeft", {-2.5f, 2, 0}, {1, 4, 1}, 0, {0, 0, 0}, {-0.1f, 0, 0}, {1, 0, 0}},
        Surface{"Ceiling", {0, 2.5f, 0}, {4, 0.2f, 1}, 0, {0, 0, 0}, {0.02f, 0.1f, 0}, {0, -1, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ControllerTest, AWallStopsTheRunAndTheCeilingTheRise) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Box("Wall", {2.5f, 2, 0}, {1, 4, 1});
    Box("Ceiling", {0, 2.5f, 0}, {1.5f, 0.2f, 1});
    auto* cc = Controller("Knight", {0, 0, 0});
    for (int i = 0; i < 40; ++i) cc->Move({0.1f, 0, 0});
    EXPECT_NEAR(cc->Owner().Position().x + 0.3f, 2.0f - 0.02f, 0.01f);
    auto* cc2 = Controller("Jumper", {0, 0, 0});
    // The knight has stopped near x = 1.68, which leaves the jumper alone under the ceiling,
    // spanning x from -0.75 to 0.75.
    cc2->Owner().SetPosition({-0.3f, 0.82f, 0});
    for (int i = 0; i < 40; ++i) cc2->Move({0, 0.1f, 0});
    EXPECT_NEAR(cc2->Owner().Position().y + 0.8f, 2.4f - 0.02f, 0.01f);
}

TEST_F(ControllerTest, AFastFallStopsOnAThinFloor) {
    Box("Thin", {0, -0.025f, 0}, {4, 0.05f, 1});
    Recorder* rec;
    auto* cc = Controller("Knight", {0, 20, 0}, &rec);
    // Each move drops about 1.67, more than the capsule's height of 1.6 and far more than the 0.05
    // floor, so a check of end positions alone could step over it.
    for (int frame = 0; frame < 30; ++frame) cc->Move({0, -50.0f / 30.0f, 0});
    EXPECT_NEAR(Feet(*cc), 0.02f, 0.01f);
    ASSERT_FALSE(rec->hits.empty());
    ExpectNormal(rec->hits.back(), {0, 1, 0});
}

TEST_F(ControllerTest, OtherControllersAreSolidTriggersAreNot) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    Box("Volume", {1, 1, 0}, {0.5f, 3, 1}, true);
    Recorder* rec;
    auto* a = Controller("Knight", {0, 0, 0}, &rec);
    auto* b = Controller("Skeleton", {3, 0, 0});
    for (int i = 0; i < 20; ++i) a->Move({0.2f, 0, 0});
    // Two radii and one skin separate the centres: 3 - 0.6 - 0.02 = 2.38. Getting there means
    // crossing the trigger, which spans x from 0.75 to 1.25.
    EXPECT_NEAR(a->Owner().Position().x, 3 - 0.6f - 0.02f, 0.01f);
    bool hitOther = false;
    for (const auto& h : rec->hits) hitOther = hitOther || h.collider == b;
    EXPECT_TRUE(hitOther);
}

TEST_F(ControllerTest, AMovedGateIsSeenAtOnce) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    SceneObject* gate = Box("Gate", {0, 10, 0}, {0.5f, 3, 1});
    auto* cc = Controller("Knight", {0, 0, 0});
    cc->Move({0.1f, 0, 0});
    gate->SetPosition({1.5f, 1.5f, 0});  // no step in between
    // With no gate this would end at x = 2.1; the gate's left face is at 1.25, so the centre has
    // to stay below 0.95.
    cc->Move({2, 0, 0});
    EXPECT_LT(cc->Owner().Position().x, 1.25f - 0.3f + 1e-3f);
}

TEST_F(ControllerTest, AnIdleControllerIsPushedOutOfWhatMovesIntoIt) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 1});
    SceneObject* gate = Box("Gate", {5, 1.5f, 0}, {0.5f, 3, 1});
    auto* cc = Controller("Knight", {0, 0, 0});
    const float y = cc->Owner().Position().y;
    gate->SetPosition({0.2f, 1.5f, 0});  // shuts onto the knight's right half; it never moves itself
    Steps(1);
    // Out to the left of the gate's face (0.2 - 0.25), clear of it by its skin.
    EXPECT_NEAR(cc->Owner().Position().x, -0.05f - 0.3f - 0.02f, 2e-3f);
    EXPECT_NEAR(cc->Owner().Position().y, y, 1e-4f);
    // The deck's top is at 0.5 and it covers x from -0.9 to 0.1, so it overlaps the knight at x =
    // -0.37 and the shortest way out is up.
    SceneObject* deck = Box("Deck", {-0.4f, 0.3f, 0}, {1, 0.4f, 1});  // rises under its feet
    (void)deck;
    Steps(1);
    EXPECT_NEAR(Feet(*cc), 0.5f + 0.02f, 2e-3f);
    const Vec3 rest = cc->Owner().Position();
    Steps(5);
    EXPECT_EQ(cc->Owner().Position(), rest) << "once out, it stays where it is";
}

TEST_F(ControllerTest, InactiveControllerDoesNotMove) {
    auto* cc = Controller("Knight", {0, 0, 0});
    cc->Owner().SetActive(false);
    LogCapture log;
    // A refused move returns no collision flags and names the object in the log.
    EXPECT_EQ(cc->Move({1, 0, 0}), CollidedNone);
    EXPECT_TRUE(log.Contains("inactive controller 'Knight'"));
    EXPECT_EQ(cc->Owner().Position().x, 0);
}

}  // namespace
}  // namespace qv::test
