// The end screen: its click delay from the show, the tap that clears the run, and what does not
// count as a tap.
#include <vector>

#include "engine/Prefs.h"
#include "interface/EndGame.h"
#include "tests/interface/InterfaceFixture.h"

namespace qv::test {
namespace {

/// Records the scenes asked for; every request is the opening scene here.
class RecordingLevels final : public LevelLoader {
  public:
    std::vector<std::string> loads;
    LevelInfo Resolve(const LevelRequest& r) override { return {0, r.name}; }
    void Create(const LevelInfo& info) override { loads.push_back(info.name); }
};

int forgotten = 0;

/// Stands in for the run's keeper of the checkpoint, which answers the end screen's broadcast
/// from a library above this one.
class CheckpointKeeper final : public Behaviour {
  public:
    void ForgetCheckpoint() { ++forgotten; }
    static void Describe(ClassInfo<CheckpointKeeper>& c) {
        c.Method("ForgetCheckpoint", &CheckpointKeeper::ForgetCheckpoint);
    }
};

class EndGameTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        Prefs::OpenMemory();
        Prefs::Get().SetInt("deaths", 4);
        Prefs::Get().SetInt("checkpointLevel", 2);
        E().SetLevelLoader(levels_);
        forgotten = 0;
        if (ClassRegistry::Get().BeginModule("test:CheckpointKeeper"))
            ClassRegistry::Get().Register<CheckpointKeeper>("CheckpointKeeper");
        E().CreateObject("Keeper")->AddComponent<CheckpointKeeper>();
        screen_ = MakeScreen("GameEnd");
        screen_->Owner().SetActive(false);
        {
            LogCapture quiet;  // no text tables in these tests
            end_ = canvas_->AddComponent<EndGame>();
        }
        end_->m_GameEnd = screen_;
        Steps(40);  // 2.5 s: the gate opens before any show, but taps are not accepted yet
    }
    /// A press and its release in the next frame.
    void Tap() {
        E().PendingInput().PointerDown({100, 100});
        Steps(1);
        E().PendingInput().PointerUp({100, 100});
        Steps(1);
    }
    bool Cleared() { return !levels_->loads.empty(); }

    std::shared_ptr<RecordingLevels> levels_ = std::make_shared<RecordingLevels>();
    UiElement* screen_ = nullptr;
    EndGame* end_ = nullptr;
};

TEST_F(EndGameTest, ATapBeforeTheScreenIsOpenForTapsDoesNothing) {
    EXPECT_TRUE(end_->clickable);
    Tap();
    EXPECT_FALSE(Cleared());
    EXPECT_EQ(Prefs::Get().GetInt("deaths", 0), 4);
}

TEST_F(EndGameTest, OnlyATapMoreThanHalfASecondAfterTheShowClearsTheRun) {
    end_->ShowText();
    EXPECT_TRUE(screen_->Owner().ActiveSelf());
    EXPECT_FALSE(end_->clickable);
    Steps(3);
    Tap();  // pressed at +0.25 s
    EXPECT_FALSE(Cleared());
    Steps(2);
    E().PendingInput().PointerDown({100, 100});
    Steps(1);  // exactly +0.5 s: the delay is strict
    EXPECT_FALSE(Cleared());
    E().PendingInput().PointerUp({100, 100});
    Steps(1);
    Tap();  // +0.625 s
    EXPECT_EQ(levels_->loads, std::vector<std::string>{"opening"});
    EXPECT_EQ(Prefs::Get().GetInt("deaths", -1), 0);
    EXPECT_EQ(Prefs::Get().GetInt("checkpointLevel", -1), 0);
    EXPECT_EQ(forgotten, 1);
}

TEST_F(EndGameTest, AFingerAlreadyDownWhenShownIsNoTap) {
    E().PendingInput().PointerDown({100, 100});
    Steps(1);
    end_->ShowText();
    Steps(30);  // held throughout, long past the delay
    EXPECT_FALSE(Cleared());
    E().PendingInput().PointerUp({100, 100});
    Steps(1);
    Tap();
    EXPECT_TRUE(Cleared());
}

TEST_F(EndGameTest, TheTapLoadsTheOpeningAtTimeScaleOne) {
    end_->ShowText();
    Steps(10);
    ASSERT_EQ(E().Time().timeScale, 0);  // paused from the HUD during the victory
    Tap();
    EXPECT_TRUE(Cleared());
    EXPECT_EQ(E().Time().timeScale, 1);
}

}  // namespace
}  // namespace qv::test
