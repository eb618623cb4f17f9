// Skeleton encounters in fixture scenes: a patrol between beacons, a knight that wins by the
// length of its sight, and one that loses to a wide-sighted quick skeleton, run in-process and
// through the program itself.
#include <unistd.h>

#include <optional>

#include "app/Program.h"
#include "engine/Template.h"
#include "engine/anim/Animation.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "gameplay/Skeletton.h"
#include "tests/gameplay/ScenarioFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {

using EnemyScenes = ScenarioTest;

// The positions are sampled on every frame through the hook, while the order of the turns is read
// from the trace afterwards.
TEST_F(EnemyScenes, ASkeletonPatrolsBetweenTwoBeacons) {
    // The bounds start reversed, so the first sampled frame replaces both.
    float low = 1e9f, high = -1e9f, y = 0;
    // Play calls this after each step, so it has to be set before Play. A failed ASSERT_NE leaves
    // only the lambda: it protects the dereferences below it, but the run goes on.
    onFrame = [&](long long) {
        SceneObject* s = E().Find("Skeleton");
        ASSERT_NE(s, nullptr);
        low = std::min(low, s->Position().x);
        high = std::max(high, s->Position().x);
        y = s->Position().y;
    };
    Play("patrol", 12);
    // The needle stops before Left or Right, so the entries of both beacons come back in one list,
    // in trace order.
    const auto turns = Lines("trigger enter 'Beacon");
    ASSERT_GE(turns.size(), 4u);
    for (size_t i = 0; i < turns.size(); ++i) {
        // Even entries must be the left beacon and odd ones the right, so a skipped beacon or a
        // second entry into the same one fails.
        EXPECT_EQ(turns[i].text, i % 2 == 0 ? "trigger enter 'BeaconLeft' <- 'Skeleton'"
                                            : "trigger enter 'BeaconRight' <- 'Skeleton'");
    }
    // Beacons at 2 and 8, the capsule's radius 0.3: it turns as soon as it touches one.
    EXPECT_GT(low, 2 - 0.1f - 0.3f - 0.1f);
    // With the bound above, this keeps the skeleton's centre between 1.5 and 8.5 for the whole
    // run.
    EXPECT_LT(high, 8 + 0.1f + 0.3f + 0.1f);
    EXPECT_NEAR(y, 0.02f, 0.01f) << "on the floor all along";
    ExpectNoHookErrors();
}

TEST_F(EnemyScenes, AKnightWhoseSightIsLongerKillsTheSkeletonThatWalksIntoIt) {
    // The bone burst as it was made; it destroys itself once its particles and sound are over.
    std::optional<Vec3> burst;
    onFrame = [&](long long) {
        if (SceneObject* b = E().Find("BoneParticles"); b && !burst) burst = b->Position();
    };
    Play("knight_wins", 5);
    const long long seen = FirstFrame("trigger enter 'KnightSight' <- 'Skeleton'");
    ASSERT_GT(seen, 0);
    EXPECT_EQ(FirstFrame("trigger enter 'SwordVolume' <- 'Skeleton'"), seen + 1)
        << "the sword, one step later";
    EXPECT_EQ(FirstFrame("<- 'Knight'"), -1) << "the skeleton's own sight never reached the knight";
    EXPECT_TRUE(E().FindAllWithTag("skeletton").empty());
    ASSERT_TRUE(burst.has_value()) << "the bone burst";
    EXPECT_NEAR(burst->x, 1.9f, 0.1f);
    EXPECT_EQ(E().Find("BoneParticles"), nullptr) << "gone once it is over";
    EXPECT_EQ(Deaths(), 0);
    ExpectNoHookErrors();
}

TEST_F(EnemyScenes, AKnightRunningIntoAWideSightedQuickSkeletonDiesAndTheSkeletonPatrolsAgain) {
    // The axis is 1 from frame 1 and goes back to 0 just before frame 60, since 60 / 60 reaches
    // the time 1. The run lasts 480 frames.
    Play("knight_loses", 8, {{0, 1}, {1, 0}});
    const long long seen = FirstFrame("trigger enter 'Sight' <- 'Knight'");
    const long long struck = FirstFrame("trigger enter 'Blade' <- 'Knight'");
    ASSERT_GT(seen, 0);
    ASSERT_GT(struck, seen);
    EXPECT_EQ(FirstFrame("'KnightSight' <- 'Skeleton'"), -1) << "the knight never saw it";
    EXPECT_EQ(Deaths(), 1);
    // Striking when the knight died, it finishes and walks on without waiting: its floor
    // contacts (one a frame while it walks) come back within strike and recovery.
    long long walkingAgain = -1;
    // Contacts up to the frame after the blow are ignored, as they may belong to the walk before
    // it. The test for a negative value keeps the first later contact.
    for (const TraceLine& l : Lines("'Skeleton' hit 'Floor'"))
        if (l.frame > struck + 1 && walkingAgain < 0) walkingAgain = l.frame;
    ASSERT_GT(walkingAgain, 0);
    // The sum is one second, so at 60 frames a second walking must resume fewer than 60 frames
    // after the blow.
    EXPECT_LT(walkingAgain - struck, static_cast<long long>((0.3 + 0.4 + 0.3) * kFps));
    // As this is the first entry of the beacon, it also proves that the skeleton had not reached
    // it before the fight.
    EXPECT_GT(FirstFrame("trigger enter 'Beacon' <- 'Skeleton'"), walkingAgain)
        << "patrolling, it meets the beacon";
    ASSERT_NE(E().Find("Knight"), nullptr) << "respawned at the checkpoint";
    EXPECT_NEAR(E().Find("Knight")->Position().x, -8, 0.01f);
    ExpectNoHookErrors();
}

TEST_F(EnemyScenes, TheShippedKnightStrikesDownASkeletonThatWalksIntoItsSight) {
    // The game's own knight and bone burst; the fixtures' skeleton.
    Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", LevelFixtures()});
    SceneObject* floor = E().CreateObject("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 2};
    Instantiate(LoadTemplate("Knight"), {0, 0, 0}, Quat::Euler(0, 180, 0));
    Instantiate(LoadTemplate("Skeleton"), {6, 0, 0});
    LogCapture log;
    SceneObject* bones = nullptr;
    for (int f = 0; f < 6 * 60; ++f) {
        E().Step();
        if (!bones) bones = E().Find("BoneParticles");
    }
    EXPECT_TRUE(E().FindAllWithTag("skeletton").empty()) << "killed by the sword";
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(E().Find("BoneParticles"), nullptr) << "gone once it is over";
    ASSERT_NE(E().Find("Knight"), nullptr);
    EXPECT_TRUE(E().Find("Knight")->ActiveSelf()) << "and the knight lives";
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
}

// The attack clip swings the blade the player sees; the kill volume stays where the encounters
// were tuned, so a swing never carries it off a skeleton in reach.
TEST_F(EnemyScenes, TheShippedKnightsAttackSwingsTheBladeAndLeavesTheSwordVolumeInPlace) {
    Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", LevelFixtures()});
    SceneObject* knight = Instantiate(LoadTemplate("Knight"), {0, 0, 0}, Quat::Euler(0, 180, 0));
    SceneObject* volume = knight->FindChild("Sword/SwordVolume");
    SceneObject* blade = knight->FindChild("Sword/Blade");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(blade, nullptr);
    // Taken by value before the clip starts, as the reference for each frame below.
    const Vec3 rest = volume->Position();
    knight->GetComponent<Animation>()->Play("attack");
    float swung = 0;
    for (int f = 0; f < 12; ++f) {
        E().Step();
        // These are world positions, so the knight itself must not move in x or y either.
        EXPECT_NEAR(volume->Position().x, rest.x, 1e-4f) << "frame " << f;
        EXPECT_NEAR(volume->Position().y, rest.y, 1e-4f) << "frame " << f;
        // The largest turn is kept because the blade may already be swinging back by the last of
        // the 12 frames.
        swung = std::max(swung, std::abs(blade->LocalRotation().z));
    }
    // For a turn purely about z this component is the sine of half the angle, so 0.1 means about
    // 11.5 degrees.
    EXPECT_GT(swung, 0.1f) << "the blade itself turns";
}

TEST_F(EnemyScenes, TheProgramRunsTheLosingKnightsSceneFromTheFixtures) {
    namespace fs = std::filesystem;
    const TempFolder folder;
    const fs::path data = folder / "data";
    std::ostringstream out, err;
    const std::string assets = LevelFixtures().string();
    const std::string input = (LevelFixtures() / "input" / "run_then_stand.txt").string();
    const std::string dir = data.string();
    const char* argv[] = {"quorvel",       "--headless", "--scene",     "knight_loses",   "--assets",
                          assets.c_str(),  "--input",    input.c_str(), "--seconds",      "4",
                          "--print-prefs", "--data-dir", dir.c_str(),   "--trace-physics"};
    testing::internal::CaptureStdout();
    const int rc = RunProgram(static_cast<int>(std::size(argv)), argv, out, err);
    const std::string trace = testing::internal::GetCapturedStdout();
    Trace::Enable("physics", false);
    EXPECT_EQ(rc, 0) << err.str();
    EXPECT_NE(out.str().find("deaths int 1\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("scene knight_loses (index 2): 240 frames"), std::string::npos) << out.str();
    EXPECT_LT(trace.find("trigger enter 'Sight' <- 'Knight'"),
              trace.find("trigger enter 'Blade' <- 'Knight'"));
    EXPECT_NE(trace.find("trigger enter 'Blade' <- 'Knight'"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
