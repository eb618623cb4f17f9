// Death count, the respawn in the checkpoint's level and across levels, the interstitial request,
// and the run state after a return to the opening scene or a finished run.
#include "engine/ClassRegistry.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Persistency.h"
#include "services/AdsScript.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

/// Stands in for the statue's own behaviour: counts "SetChecked".
struct StatueProbe : Behaviour {
    int checked = 0;
    void SetChecked() { ++checked; }
    static void Describe(ClassInfo<StatueProbe>& c) { c.Method("SetChecked", &StatueProbe::SetChecked); }
};

int CountNamed(const std::string& name) {
    int n = 0;
    Engine::Get().ForEachActive([&](SceneObject& o) { n += o.Name() == name; });
    return n;
}

class RespawnTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        if (ClassRegistry::Get().BeginModule("test:StatueProbe"))
            ClassRegistry::Get().Register<StatueProbe>("StatueProbe");
        AddTemplate("Knight", [] { return Engine::Get().CreateObject("Knight"); });
        AddTemplate("Particles_implode", [] { return Engine::Get().CreateObject("Particles_implode"); });
        AddLevel(0, "opening", [] { Engine::Get().CreateObject("Menu"); });
        AddLevel(1, "level1", [] { Level({5, 0, 2}, {20, 0, 0}); });
        AddLevel(2, "level2", [] { Level({3, 2, 0}, {30, 0, 0}); });
    }
    /// A level: the run state, the placed knight, the first statue and a second one.
    static void Level(Vec3 first, Vec3 second) {
        Engine& e = Engine::Get();
        e.CreateObject("Persistency")->AddComponent<Persistency>();
        e.CreateObject("Knight");
        for (auto [name, at] : {std::pair{"Checkpoint", first}, std::pair{"Checkpoint2", second}}) {
            SceneObject* statue = e.CreateObject(name);
            statue->SetPosition(at);
            statue->AddComponent<StatueProbe>();
        }
    }
    /// What the knight's own death does before it hands over: it is gone from the level.
    void DieNow() {
        E().DestroyImmediate(E().Find("Knight"));
        Persistency::OnDeath();
    }
    int StoredDeaths() { return Prefs::Get().GetInt("deaths", -1); }
};

TEST_F(RespawnTest, DeathInTheStatuesLevelCountsOnceAndRespawnsAtTheStatue) {
    Prefs::Get().SetInt("deaths", 4);
    Load(1);
    Steps(1);
    DieNow();
    EXPECT_EQ(StoredDeaths(), 5);
    EXPECT_EQ(Persistency::deaths, 5);
    SceneObject* implosion = E().Find("Particles_implode");
    ASSERT_NE(implosion, nullptr);
    EXPECT_EQ(implosion->Position(), Vec3(5, 1, 0));
    EXPECT_EQ(levels_->loads, std::vector<int>{1});

    Steps(39);  // 0.78 s
    EXPECT_EQ(E().Find("Knight"), nullptr);
    Steps(2);
    SceneObject* knight = E().Find("Knight");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->Position(), Vec3(5, 0, 0));
    EXPECT_LT(Angle(knight->Rotation(), Quat::AngleAxis(180, Vec3::Up())), 0.01f);
    EXPECT_EQ(E().Find("Particles_implode"), nullptr);
    EXPECT_EQ(StoredDeaths(), 5);
}

TEST_F(RespawnTest, DeathInALaterLevelReloadsTheCheckpointLevel) {
    Load(1);
    Steps(1);
    Persistency::SetCheckpoint(E().Find("Checkpoint2"));  // the statue touched last
    E().RequestLoad("level2");                            // a level exit
    Steps(1);
    EXPECT_EQ(Persistency::checkpointLevel, 1);
    DieNow();
    EXPECT_EQ(StoredDeaths(), 1);
    EXPECT_EQ(E().Find("Particles_implode"), nullptr);
    Steps(1);  // the reload
    EXPECT_EQ(levels_->loads, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(CountNamed("Knight"), 0) << "the knight placed in the level is removed";
    EXPECT_EQ(E().Find("Checkpoint")->GetComponent<StatueProbe>()->checked, 1);
    EXPECT_EQ(E().Find("Checkpoint2")->GetComponent<StatueProbe>()->checked, 0);
    ASSERT_NE(E().Find("Particles_implode"), nullptr);
    EXPECT_EQ(E().Find("Particles_implode")->Position(), Vec3(5, 1, 0));
    Steps(41);
    EXPECT_EQ(CountNamed("Knight"), 1);
    EXPECT_EQ(E().Find("Knight")->Position(), Vec3(5, 0, 0));
    EXPECT_EQ(StoredDeaths(), 1) << "the death is counted before the load only";
    EXPECT_EQ(CountNamed("Persistency"), 1) << "the reloaded level's copy removes itself";
}

TEST_F(RespawnTest, InterstitialIsRequestedOneSecondOfRealTimeLater) {
    Load(1);
    AdsScript* ads = E().CreateObject("Ads")->AddComponent<AdsScript>();
    Steps(10);
    E().SetTimeScale(0.5);  // the request is on real time, not scaled time
    DieNow();
    EXPECT_TRUE(ads->bShowInterstitial);
    EXPECT_FLOAT_EQ(ads->fShowInterstitial, static_cast<float>(E().Time().realtimeSinceStartup + 1.0));
    Steps(49);
    EXPECT_TRUE(ads->bShowInterstitial);
    Steps(2);
    EXPECT_FALSE(ads->bShowInterstitial);
}

TEST_F(RespawnTest, RespawnWithoutAdvertsRunsTheSame) {
    Load(1);
    Steps(1);
    DieNow();
    Steps(41);
    EXPECT_EQ(CountNamed("Knight"), 1);
}

TEST_F(RespawnTest, TouchingAStatueStoresItsLevel) {
    Load(1);
    E().RequestLoad(2);
    Steps(1);
    EXPECT_EQ(Prefs::Get().HasKey("checkpointLevel"), false) << "a level exit leaves the checkpoint";
    Persistency::SetCheckpoint(E().Find("Checkpoint2"));
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", -1), 2);
    DieNow();
    Steps(41);
    EXPECT_EQ(E().Find("Knight")->Position(), Vec3(30, 0, 0));
}

// Continuing from the opening scene reloads the checkpoint level; the statue that was current went
// with the old copy of that level, so the fresh "Checkpoint" must take over.
TEST_F(RespawnTest, ContinuingAfterTheOpeningSceneRespawnsAtTheReloadedStatue) {
    Load(1);
    Steps(1);
    Persistency::SetCheckpoint(E().Find("Checkpoint2"));
    E().RequestLoad("opening");  // the HUD's main-menu button
    Steps(1);
    E().RequestLoad(Prefs::Get().GetInt("checkpointLevel", 0));  // the start button continues
    Steps(1);
    ASSERT_EQ(E().LoadedLevel().index, 1);
    DieNow();
    EXPECT_EQ(StoredDeaths(), 1);
    ASSERT_NE(E().Find("Particles_implode"), nullptr);
    EXPECT_EQ(E().Find("Particles_implode")->Position(), Vec3(5, 1, 0));
    Steps(41);
    ASSERT_EQ(CountNamed("Knight"), 1);
    EXPECT_EQ(E().Find("Knight")->Position(), Vec3(5, 0, 0));
}

// A finished run is forgotten: the next run's first death happens in its own level.
TEST_F(RespawnTest, ForgottenCheckpointIsTakenFromTheNextLevelWithAStatue) {
    Load(2);  // the last run ended in level 2
    Steps(1);
    Persistency::SetCheckpoint(E().Find("Checkpoint"));
    // The end screen's tap.
    Prefs::Get().SetInt("deaths", 0);
    Prefs::Get().SetInt("checkpointLevel", 0);
    Persistency::ForgetCheckpoint();
    E().RequestLoad("opening");
    Steps(1);
    E().RequestLoad("level1");  // a fresh run starts at the first level
    Steps(1);
    EXPECT_EQ(Persistency::checkpointLevel, 1);
    DieNow();
    Steps(1);
    EXPECT_EQ(levels_->loads, (std::vector<int>{2, 0, 1})) << "no reload of the last run's level";
    EXPECT_EQ(StoredDeaths(), 1);
    Steps(41);
    ASSERT_EQ(CountNamed("Knight"), 1);
    EXPECT_EQ(E().Find("Knight")->Position(), Vec3(5, 0, 0));
}

// Leaving for the main menu before the new knight comes drops the respawn: no knight and no error
// in the opening scene, and the next continue places the level's own knight only.
TEST_F(RespawnTest, LeavingBeforeTheRespawnDropsIt) {
    Load(1);
    Steps(1);
    LogCapture log;
    DieNow();
    Steps(10);                   // 0.2 s of the 0.8 s
    E().RequestLoad("opening");  // pause, then the main-menu button
    Steps(60);
    EXPECT_EQ(E().LoadedLevel().name, "opening");
    EXPECT_EQ(CountNamed("Knight"), 0);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    E().RequestLoad(1);
    Steps(60);
    EXPECT_EQ(CountNamed("Knight"), 1);
}

// A cross-level death and the main-menu button in the same frame: the menu's load wins and the
// respawn waiting for the checkpoint's level is dropped with it.
TEST_F(RespawnTest, AMenuLoadInTheFrameOfACrossLevelDeathDropsTheRespawn) {
    Load(1);
    Steps(1);
    E().RequestLoad("level2");
    Steps(1);
    LogCapture log;
    DieNow();                    // asks for level 1 ...
    E().RequestLoad("opening");  // ... and the menu wins
    Steps(60);
    EXPECT_FALSE(Persistency::spawnPlayer);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    E().RequestLoad(1);
    Steps(60);
    EXPECT_EQ(CountNamed("Knight"), 1) << "the placed knight, no respawned one beside it";
    EXPECT_EQ(E().Find("Particles_implode"), nullptr);
}

size_t CountTree(const SceneObject& o) {
    size_t n = 1;
    for (size_t i = 0; i < o.ChildCount(); ++i) n += CountTree(*o.Child(i));
    return n;
}

// Each death leaves a particle effect with its sound; once both are over the effect goes, so a
// knight dying again and again in one level keeps as many objects as after its first deaths.
TEST_F(RespawnTest, TenThousandDeathsInOneLevelLeaveTheObjectCountFlat) {
    LogCapture quiet;  // the stand-in sound has no clip
    AddTemplate("Knight", [] { return MakeKnight(); });
    AddTemplate("Particles", [] {
        SceneObject* effect = Engine::Get().CreateObject("Particles");
        auto* particles = effect->AddComponent<ParticleSystem>();
        particles->duration = 1.5f;
        particles->playOnAwake = false;
        effect->AddComponent<AudioSource>();
        return effect;
    });
    const auto objects = [&] {
        size_t n = 0;
        for (const auto& root : E().Roots()) n += CountTree(*root);
        return n;
    };
    Load(1);
    Steps(1);
    DieNow();
    size_t early = 0;
    for (int death = 1; death <= 10000; ++death) {
        SceneObject* knight = nullptr;
        for (int i = 0; i < 500 && !(knight = E().Find("Knight")); ++i) Steps(1);
        ASSERT_NE(knight, nullptr) << "no knight after death " << death;
        knight->GetComponent<CharacterMover>()->Kill();
        Steps(1);
        if (death == 10) early = objects();
    }
    EXPECT_LE(objects(), early);
    EXPECT_EQ(StoredDeaths(), 10000);  // the last death is counted once its delay is over
    EXPECT_GT(E().Time().time, 10000 * CharacterMover::kDeathDelay);
}

}  // namespace
}  // namespace qv::test
