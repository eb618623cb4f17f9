// The level-flow rules of `quorvel check`: what each fault in the fixture folder reports, that a
// sound level, HUD and start button report nothing, and that the shipped assets pass.
#include <algorithm>
#include <filesystem>

#include "engine/Resources.h"
#include "engine/level/AssetChecker.h"
#include "engine/level/Levels.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// Points the resource roots at one folder, installs the level module and compares the problem list
// that the asset check returns. One test uses a fixture folder of faulty scenes and HUDs and
// expects an exact list of lines; the other uses the shipped assets and expects an empty one. The
// roots are set before the module is installed and the check runs, so both work on the folder
// under test.
class LevelCheckRulesTest : public GameplayTest {
  protected:
    CheckReport Check(const std::filesystem::path& root) {
        Resources::SetRoots({root});
        InstallLevelModule();
        return CheckAssets();
    }
};

TEST_F(LevelCheckRulesTest, EachFaultOfTheLevelFlowIsOneLine) {
    const std::string root = std::string(QUORVEL_TEST_FIXTURES) + "/level/check_flow";
    const CheckReport report = Check(root);
    const std::vector<std::string> expected = {
        "/scenes/bare.json: a level needs an active \"Knight\" with CharacterMover",
        "/scenes/bare.json: a level needs an active \"Checkpoint\" statue with Checkpoint (the respawn point "
        "after a "
        "death)",
        "/scenes/bare.json: a level needs an object with Persistency",
        "/scenes/bare.json: NextLevel on \"Exit\": nextLevelName \"level9\" is not in the build list",
        "/scenes/bare.json: GameScript on \"GameScript\" has no inGameHud",
        "/scenes/goal.json: the goal needs an active \"EndingText\" with an Animation",
        "/scenes/goal.json: the goal needs an active \"DeathText\" with a Text label",
        "/scenes/goal.json: the goal needs an active \"DeathTextShadow\" with a Text label",
        "/scenes/goal.json: EndGame on \"Canvas\" has no m_GameEnd",
        "/scenes/opening.json: RightButton on \"Start\": firstLevel \"levelX\" is not in the build list",
        "/resources/BadHud.json: InGameScript on \"InGameHUD\" has no inGameHud (the play screen)",
        "/resources/BadHud.json: InGameScript on \"InGameHUD\" has no pauseHud (the pause screen)",
        "/resources/BadHud.json: InGameScript on \"InGameHUD\": no button is bound to \"OnResumeClicked\"",
        "/resources/BadHud.json: InGameScript on \"InGameHUD\": no button is bound to \"MainClicked\"",
    };
    // The report names files by full path, so the fixture root is put in front of each expected
    // line before comparing.
    std::vector<std::string> want;
    for (const std::string& line : expected) want.push_back(root + line);
    // Comparing whole vectors makes order, count and duplicates matter: a new fault in the fixture
    // needs its line at the right place in the list.
    EXPECT_EQ(report.problems, want);
    // EXPECT_EQ does not end the test, so after a mismatch this loop still names any line about
    // one of the sound files.
    for (const std::string& line : report.problems) {
        EXPECT_EQ(line.find("fine.json"), std::string::npos) << "a sound level reports nothing: " << line;
        EXPECT_EQ(line.find("GoodHud"), std::string::npos) << line;
    }
}

TEST_F(LevelCheckRulesTest, TheShippedAssetsPass) {
    const CheckReport report = Check(std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets");
    // The message is evaluated only on failure, when the list has an entry, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    // A folder without scenes would have no problems either; the scene count shows that something
    // was checked.
    EXPECT_GE(report.scenes, 4);
}

}  // namespace
}  // namespace qv::test
