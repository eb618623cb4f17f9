// The knight's run through the shipped levels, with the real loader, physics and templates:
// holding the pointer crosses level 1, dies in a level 2 that cannot be crossed (a test copy of
// the first level 2, its only statue past its pit) and comes back at level 1's statue, the last
// one lit; every shipped level ends a held run in an exit, a death or the goal; and a knight
// entering two kill volumes in one physics step dies once.
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/level/Levels.h"
#include "gameplay/Death.h"
#include "gameplay/Persistency.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

class LevelRunTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        E().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
        UseRoots({});
    }
    /// The shipped assets, after `first` (a fixture folder whose build list and scenes win).
    void UseRoots(const std::string& first) {
        std::vector<std::filesystem::path> roots;
        if (!first.empty()) roots.push_back(std::filesystem::path(QUORVEL_TEST_FIXTURES) / "level" / first);
        roots.push_back(std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets");
        roots.push_back(std::filesystem::path(QUORVEL_BUILD_DIR) / "assets");
        Resources::SetRoots(roots);
        InstallLevelModule();
    }
    /// Steps until `done` or `seconds` of scaled time; false on timeout.
    template <class F>
    bool RunUntil(double seconds, F done) {
        const double end = E().Time().time + seconds;
        while (E().Time().time < end) {
            E().Step();
            if (done()) return true;
        }
        return false;
    }
    int Deaths() { return Prefs::Get().GetInt("deaths", 0); }
};

// The test level 2 has its only statue past its pit, so a held run dies there before lighting
// it: the stored statue is still level 1's, and level 1 reloads with the knight at its statue.
TEST_F(LevelRunTest, ADeathBeforeALevelsFirstStatueReloadsThePreviousLevelAtItsStatue) {
    UseRoots("deathloop");
    LogCapture log;
    E().LoadNow({1, ""});
    E().PendingInput().SetHeldForever(true);

    ASSERT_TRUE(RunUntil(30, [&] { return E().LoadedLevel().index == 2; })) << "level 1's exit is reached";
    EXPECT_EQ(Deaths(), 0) << "both gaps are jumped";
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", 0), 1);

    ASSERT_TRUE(RunUntil(10, [&] { return E().LoadedLevel().index == 1; }))
        << "the pit kills, level 1 reloads";
    EXPECT_EQ(Deaths(), 1);
    SceneObject* statue = E().Find("Checkpoint");
    ASSERT_NE(statue, nullptr);
    EXPECT_TRUE(statue->FindChild("shine")->ActiveSelf());
    EXPECT_EQ(E().Find("Knight"), nullptr) << "the placed knight is gone until the respawn";

    ASSERT_TRUE(RunUntil(1, [&] { return E().Find("Knight") != nullptr; }));
    const Vec3 at = E().Find("Knight")->Position();
    EXPECT_NEAR(at.x, statue->Position().x, 0.05);
    EXPECT_EQ(at.z, 0);

    ASSERT_TRUE(RunUntil(40, [&] { return Deaths() == 2; })) << "and the loop goes on";
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", 0), 1);
    for (const std::string& line : log.Lines()) {
        // The packed text tables are a build product that may not have been built.
        if (line.find("loc/loc_") == std::string::npos) {
            EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
        }
    }
}

// No shipped level lets a held run go on for ever (an endless fall past a floor's end, also after
// a respawn): each run of the knight ends in an exit, a death or the goal within a minute of
// simulated time.
TEST_F(LevelRunTest, EveryShippedLevelEndsAHeldRunInAnExitADeathOrTheGoal) {
    const std::vector<std::string> scenes = ReadBuildList();
    int levels = 0;
    for (int index = 0; index < static_cast<int>(scenes.size()); ++index) {
        SCOPED_TRACE(scenes[index]);
        Engine::Reset();  // a fresh run: no surviving Persistency, HUD or music
        E().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
        Prefs::OpenMemory();
        LogCapture log;
        E().LoadNow({index, ""});
        if (!E().Find("Knight")) continue;  // not a level: the opening scene, the examples
        ++levels;
        E().PendingInput().SetHeldForever(true);
        auto won = [&] {
            for (const CharacterMover* k : E().FindObjectsOfType<CharacterMover>()) {
                if (k->victory) return true;
            }
            return false;
        };
        // A death respawns the knight, whose run must end again: up to three rounds.
        for (int round = 0; round < 3; ++round) {
            const int seen = Deaths();
            const bool ended =
                RunUntil(60, [&] { return E().LoadedLevel().index != index || Deaths() > seen || won(); });
            const SceneObject* knight = E().Find("Knight");
            ASSERT_TRUE(ended) << "round " << round << ": the knight is still going after 60 s, at "
                               << (knight ? std::to_string(knight->Position().x) + ", " +
                                                std::to_string(knight->Position().y)
                                          : std::string("(no knight)"));
            if (Deaths() == seen) break;  // an exit or the goal
        }
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("Error in"), std::string::npos) << line;
    }
    EXPECT_GE(levels, 3);
}

TEST_F(LevelRunTest, TwoKillVolumesInOneStepCountOneDeath) {
    AddLevel(5, "twokills", [] {
        Engine& e = Engine::Get();
        SceneObject* floor = e.CreateObject("Floor");
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 2};
        e.CreateObject("Persistency")->AddComponent<Persistency>();
        e.CreateObject("Checkpoint")->SetPosition({-3, 0, 0});
        for (int i = 0; i < 2; ++i) {
            SceneObject* v = e.CreateObject("Kill");
            v->SetPosition({2, 1, 0});  // the same place: entered in the same step
            auto* box = v->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {0.5f, 2, 2};
            v->AddComponent<Death>();
        }
    });
    E().SetLevelLoader(levels_);
    Load(5);
    LogCapture quiet;
    SceneObject* knight = MakeKnight({0, 0, 0});
    knight->GetComponent<CharacterMover>()->speed = 4;
    knight->GetComponent<CharacterController>()->center = {0, 0.8f, 0};
    knight->GetComponent<CharacterController>()->radius = 0.3f;
    knight->GetComponent<CharacterController>()->height = 1.6f;
    AddTemplate("Particles", [] { return Engine::Get().CreateObject("Particles"); });
    AddTemplate("Particles_implode", [] { return Engine::Get().CreateObject("Particles_implode"); });
    AddTemplate("Knight", [] { return Engine::Get().CreateObject("Knight"); });
    E().PendingInput().SetAxis(1);
    ASSERT_TRUE(RunUntil(3, [&] { return !knight->ActiveSelf(); }));
    Run(3);
    EXPECT_EQ(Deaths(), 1);
}

}  // namespace
}  // namespace qv::test
