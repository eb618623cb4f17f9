// Traps in fixture scenes: timed spikes that kill on their second pass and, half a period later,
// never; the snap and recovery race; a snap trap on a plate; a swinging axe; a rolling boulder;
// a hazard that lets the knight through at one place and kills it at another.
#include "engine/physics/Rigidbody.h"
#include "gameplay/Spike.h"
#include "tests/gameplay/ScenarioFixture.h"

namespace qv::test {
namespace {

using TrapScenes = ScenarioTest;

const std::vector<std::pair<double, float>> kRun = {{0, 1}};

float KnightX(Engine& e) {
    SceneObject* k = e.Find("Knight");
    return k ? k->Position().x : -1e9f;
}

TEST_F(TrapScenes, TimedSpikesKillOnTheirSecondPassAndHalfAPeriodLaterNever) {
    struct Case {
        const char* scene;
        int deaths;
    };
    for (Case c : {Case{"spikes_timed", 1}, Case{"spikes_offset", 0}}) {
        SCOPED_TRACE(c.scene);
        Restart();
        Play(c.scene, 4, kRun);
        EXPECT_EQ(Deaths(), c.deaths);
        const long long hit = FirstFrame("trigger enter 'SpikeVolume' <- 'Knight'");
        if (c.deaths == 1) {
            // Snaps at 0.4 s and 1.4 s, each 0.3 s; the knight is over them from 1.3 s.
            EXPECT_GE(hit, static_cast<long long>(1.4 * kFps));
            EXPECT_LE(hit, static_cast<long long>(1.7 * kFps));
        } else {
            EXPECT_EQ(hit, -1);
            EXPECT_GT(KnightX(E()), 12) << "it ran on past them";
        }
        ExpectNoHookErrors();
    }
}

TEST_F(TrapScenes, ARecoveryRacingTheSnapLeavesNoKillVolumeBehind) {
    Play("snap_race", 4, kRun);
    EXPECT_EQ(FirstFrame("'SpikeVolume' <- 'Knight'"), -1);
    EXPECT_EQ(Deaths(), 0) << "the knight crosses the withdrawn spikes";
    auto* spike = E().Find("Spikes")->GetComponent<Spike>();
    EXPECT_FALSE(spike->death->ActiveSelf());
    EXPECT_FALSE(spike->isDown);
    ExpectNoHookErrors();
}

TEST_F(TrapScenes, ASnapTrapShutsOnTheKnightThatStepsOnItsPlate) {
    Play("snaptrap_plate", 4, kRun);
    const long long pressed = FirstFrame("trigger enter 'Plate' <- 'Knight'");
    ASSERT_GT(pressed, 0);
    EXPECT_EQ(FirstFrame("trigger enter 'Jaws' <- 'Knight'"), pressed + 1) << "a press without delay";
    EXPECT_EQ(Deaths(), 1);
    ExpectNoHookErrors();
}

TEST_F(TrapScenes, ASwingingAxeCutsTheKnightDown) {
    Play("swingaxe", 4, kRun);
    EXPECT_GT(FirstFrame("trigger enter 'Blade' <- 'Knight'"), 0);
    EXPECT_EQ(Deaths(), 1);
    ExpectNoHookErrors();
}

TEST_F(TrapScenes, ABoulderTurningCounterClockwiseRollsIntoTheStandingKnight) {
    float startX = 0, laterX = 0, spin = 0;
    onFrame = [&](long long f) {
        SceneObject* b = E().Find("Boulder");
        if (f == 1) {
            startX = b->Position().x;
            spin = b->GetComponent<Rigidbody>()->AngularVelocity().z;
        }
        if (f == 30) laterX = b->Position().x;
    };
    Play("boulder", 6);
    EXPECT_GT(spin, 5.5f) << "initialVelocity 6, counter-clockwise";
    EXPECT_LT(laterX, startX) << "so it rolls toward -x";
    EXPECT_GT(FirstFrame("trigger enter 'Crush' <- 'Knight'"), 30);
    EXPECT_EQ(Deaths(), 1);
    ExpectNoHookErrors();
}

TEST_F(TrapScenes, AHazardLetsTheKnightThroughAtOnePlaceAndKillsItAtAnother) {
    struct Case {
        const char* scene;
        int deaths;
    };
    for (Case c : {Case{"hazard_through", 0}, Case{"hazard_kills", 1}}) {
        SCOPED_TRACE(c.scene);
        Restart();
        Play(c.scene, 5.5, kRun);
        EXPECT_EQ(Deaths(), c.deaths);
        const long long burnt = FirstFrame("trigger enter 'Flames' <- 'Knight'");
        if (c.deaths) {
            // Acting from 0.1 s to 1.1 s and from 3.1 s: the knight meets its second action.
            EXPECT_GE(burnt, static_cast<long long>(3.1 * kFps) - 2);
            EXPECT_LE(burnt, static_cast<long long>(3.5 * kFps));
        } else {
            EXPECT_EQ(burnt, -1) << "it passes during the rest";
        }
        ExpectNoHookErrors();
    }
}

}  // namespace
}  // namespace qv::test
