// `quorvel check` on the wiring of relays, timed triggers and swing axes: cycles, entries missing
// from the parallel lists, unset targets, and hinges that cannot swing (warnings only); and on
// colliders and bodies tilted out of the plane.
#include "engine/Resources.h"
#include "engine/level/AssetChecker.h"
#include "engine/level/Levels.h"
#include "tests/gameplay/GameplayFixture.h"

namespace qv::test {
namespace {

// Runs CheckAssets over fixture folders and compares the reported problems and warnings with what
// the folder is built to contain. SetUp points the resource roots at the wiring fixture and
// installs the level module; the two later tests point the roots elsewhere before they check. The
// first test matches lines by their ends, in any order, and then compares counts; the second reads
// problems by position; the third expects both lists to be empty.
class WiringCheckTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Resources::SetRoots({std::filesystem::path(QUORVEL_TEST_FIXTURES) / "gameplay" / "check_wiring"});
        InstallLevelModule();
    }
};

TEST_F(WiringCheckTest, ReportsCyclesHolesAndStillAxes) {
    const CheckReport report = CheckAssets();
    auto has = [](const std::vector<std::string>& lines, const std::string& tail) {
        for (const std::string& l : lines) {
            // The size test must come first: for a line shorter than the tail the unsigned
            // subtraction would wrap and compare would throw. Matching the end alone lets a line
            // carry a path in front of the file name.
            if (l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
        return false;
    };
    const std::string file = "wiring.json: ";
    const std::vector<std::string> problems = {
        "objects[1].components[0]: the relay reaches itself ('Ring1' -> 'Ring2' -> 'Ring1'); the call that "
        "comes back is dropped",
        "objects[2].components[0]: the relay reaches itself ('Ring2' -> 'Ring1' -> 'Ring2'); the call that "
        "comes back is dropped",
        "objects[3].components[0]: the relay reaches itself ('Loop' -> 'Loop'); the call that comes back is "
        "dropped",
        "objects[4].components[0].methods[0]: \"Open\" has no target",
        "objects[4].components[0].targets[2]: has no method in methods[2]: a pass stops there",
        "objects[6].components[0].targets[1]: lacks its entry in methods, offsets or periods",
        "objects[10].components[0]: needs a HingeJoint on its object",
    };
    for (const std::string& p : problems) EXPECT_TRUE(has(report.problems, file + p)) << p;
    // With the seven expected lines found above, an equal count shows that nothing else was
    // reported.
    EXPECT_EQ(report.problems.size(), problems.size()) << "the relay that only calls into a ring is fine";
    const std::vector<std::string> warnings = {
        "objects[7].components[3]: warning: the hinge has no spring (useSpring is false): the axe does not "
        "swing",
        "objects[8].components[3]: warning: the hinge spring's targetPosition is 0: the axe swings only from "
        "a "
        "positive target angle",
        "objects[11].components[0].targets[1]: warning: has a negative period in periods[1]: it is called "
        "once "
        "(0 says so plainly)",
        "objects[12].components[3]: warning: the hinge spring has no damper: the axe swings wider on every "
        "pass",
    };
    for (const std::string& w : warnings) EXPECT_TRUE(has(report.warnings, file + w)) << w;
    EXPECT_EQ(report.warnings.size(), warnings.size())
        << "a positive target with a damper is what the axe expects";
}

TEST_F(WiringCheckTest, TiltsThePhysicsWorldWouldRefuseAreProblems) {
    Resources::SetRoots({std::filesystem::path(QUORVEL_TEST_FIXTURES) / "gameplay" / "check_tilts"});
    const CheckReport report = CheckAssets();
    const std::string why =
        "is tilted out of the x-y plane: physics takes only turns about z, a half turn about y and, for a "
        "box, a quarter turn about x";
    // An assertion that stops the test, since the lines below index three entries and would read
    // past the end of a shorter list.
    ASSERT_EQ(report.problems.size(), 3u);
    // The problems are taken by position, so this test also depends on their coming out in the
    // order of the objects.
    EXPECT_NE(report.problems[0].find("tilts.json: objects[1].components[0]: 'Leaning' " + why),
              std::string::npos);
    EXPECT_NE(report.problems[1].find("objects[2].components[0]: 'Ball' "), std::string::npos)
        << "boxes only";
    EXPECT_NE(report.problems[2].find("objects[3].components[0]: 'Crate' "), std::string::npos)
        << "a rigid body lies in the plane";
}

TEST_F(WiringCheckTest, TheScenarioLevelsAreSoundLevels) {
    Resources::SetRoots({std::filesystem::path(QUORVEL_TEST_FIXTURES) / "gameplay" / "levels"});
    const CheckReport report = CheckAssets();
    EXPECT_EQ(report.scenes, 15);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_TRUE(report.warnings.empty());
}

}  // namespace
}  // namespace qv::test
