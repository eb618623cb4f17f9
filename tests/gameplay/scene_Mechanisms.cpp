// Mechanisms in fixture scenes: a gate on a plate that opens in time, or stays shut when the
// release runs before the press; a relay whose first target was killed still opens its gate; a
// pingpong platform across a pit carries the knight over, or keeps it aboard once let go.
#include "tests/gameplay/ScenarioFixture.h"

namespace qv::test {
namespace {

using MechanismScenes = ScenarioTest;

float KnightX(Engine& e) {
    SceneObject* k = e.Find("Knight");
    return k ? k->Position().x : -1e9f;
}

TEST_F(MechanismScenes, AGateOnAPlateOpensInTimeOrStaysShutWhenTheReleaseRunsFirst) {
    Play("gate_in_time", 4, {{0, 1}});
    EXPECT_GT(FirstFrame("trigger enter 'Plate' <- 'Knight'"), 0);
    EXPECT_EQ(FirstFrame("'Knight' hit 'Door'"), -1) << "no contact with the door";
    EXPECT_GT(KnightX(E()), 10) << "through the gate at x = 9";
    ExpectNoHookErrors();

    Restart();
    // Pressed after 1 s, released 0.1 s after the leave: the release comes due first.
    Play("gate_late", 4, {{0, 1}});
    const auto hits = Lines("'Knight' hit 'Door'");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().text, "'Knight' hit 'Door' normal (-1.000, 0.000)");
    EXPECT_LT(KnightX(E()), 9 - 0.2f - 0.3f + 0.01f) << "held at the door's face";
    SceneObject* plate = E().Find("Plate");
    EXPECT_NEAR(plate->Position().y, 0.05f + 0.15f, 1e-4)
        << "it rose above its rest, and the press did nothing";
    EXPECT_EQ(Deaths(), 0);
    ExpectNoHookErrors();
}

TEST_F(MechanismScenes, ARelayWhoseFirstTargetWasKilledStillOpensTheGate) {
    // The knight stands until the skeleton has walked into its sword, then runs over the plate.
    Play("relay_killed", 6, {{3, 1}});
    EXPECT_GT(FirstFrame("trigger enter 'SwordVolume' <- 'Skeleton'"), 0);
    EXPECT_TRUE(E().FindAllWithTag("skeletton").empty());
    EXPECT_EQ(Log().Count("Relay on 'Relay': targets[0] was destroyed; TurnAround skipped"), 1);
    EXPECT_EQ(FirstFrame("'Knight' hit 'Door'"), -1) << "the gate after it opened";
    EXPECT_GT(KnightX(E()), 11);
    EXPECT_EQ(Deaths(), 0);
    ExpectNoHookErrors();
}

TEST_F(MechanismScenes, APingpongPlatformCarriesTheKnightAcrossAPit) {
    Play("platform", 4, {{0, 1}});
    const long long aboard = FirstFrame("'Knight' hit 'Deck'");
    const long long across = FirstFrame("'Knight' hit 'FloorB'");
    ASSERT_GT(aboard, 0);
    EXPECT_GT(across, aboard) << "held across: it rides and crosses";
    EXPECT_EQ(FirstFrame("'Pit' <- 'Knight'"), -1);
    EXPECT_GT(KnightX(E()), 11);
    EXPECT_EQ(Deaths(), 0);
    ExpectNoHookErrors();

    Restart();
    float low = 1e9f, high = -1e9f;
    onFrame = [&](long long f) {
        if (f < 2 * kFps) return;
        low = std::min(low, KnightX(E()));
        high = std::max(high, KnightX(E()));
    };
    Play("platform", 8, {{0, 1}, {1.5, 0}});  // let go on the deck
    long long lastDeck = 0;
    int deckFrames = 0;
    for (const TraceLine& l : Lines("'Knight' hit 'Deck'")) {
        lastDeck = l.frame;
        ++deckFrames;
    }
    EXPECT_EQ(lastDeck, static_cast<long long>(8 * kFps)) << "it stays on";
    EXPECT_GT(deckFrames, static_cast<int>(6.5 * kFps));
    EXPECT_EQ(FirstFrame("'Knight' hit 'FloorB'"), -1);
    EXPECT_NEAR(high - low, 2, 0.1) << "to and fro with the deck, which travels 2";
    EXPECT_NEAR(E().Find("Knight")->Position().y, 0.02f, 0.01f);
    EXPECT_EQ(Deaths(), 0);
    ExpectNoHookErrors();
}

}  // namespace
}  // namespace qv::test
