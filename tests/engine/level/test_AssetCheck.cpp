// `quorvel check`: every scene and template is loaded and its wiring verified, without hooks.
#include "engine/level/AssetChecker.h"
#include "tests/engine/level/LevelFixture.h"

namespace qv::test {
namespace {

// Writes small scenes and templates into the fixture's asset folder, runs CheckAssets() over it
// and compares the problem and warning lines that come back. SetUp lists one level and adds a
// template without faults, so Check() reports just what its scene, or files a test has added,
// bring in. Check() overwrites the level file alone and leaves the build list as SetUp or the test
// set it. The last test reads the whole report instead, because it needs the warnings, and
// registers its own component type to see a class's own check run.
class AssetCheck : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        Scenes(R"(["level"])");
        // Door has to stay free of faults: the table test expects exactly one problem per scene,
        // and a fault here would add a second to each.
        Write("resources/Door.json", R"({"name": "Door", "components": [{"type": "Sight"}]})");
    }
    /// The problems found with `scene` as the one level.
    std::vector<std::string> Check(const std::string& scene) {
        Write("scenes/level.json", scene);
        return CheckAssets().problems;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }
};

TEST_F(AssetCheck, WellWiredAssetsPassWithoutRunningAnyHook) {
    // Plate names its targets both ways, as a bare object (ref 2) and as that object's Sight, and
    // both must pass. The refs to 2 also point forward, to an object that comes later in the file.
    const auto problems = Check(R"({"objects": [
        {"id": 1, "name": "Plate", "components": [{"type": "Probe",
            "onFire": [{"target": {"ref": 2}, "method": "Look"}, {"target": {"ref": 2, "component": "Sight"}, "method": "Look"}],
            "method": "Ping", "methodTarget": {"ref": 1}, "sightMethod": "Look", "sightTarget": {"ref": 2}}]},
        {"id": 2, "name": "Gate", "components": [{"type": "Sight"}]},
        {"template": "Door"}]})");
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // A second run gives the counts. Door is placed by the scene and is also a file of its own,
    // yet it counts as one template.
    const CheckReport report = CheckAssets();
    EXPECT_EQ(report.scenes, 1);
    EXPECT_EQ(report.templates, 1);
    // No recorded event and no root object: the check ran no hook and left nothing in the engine.
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(E().Roots().empty());
}

// A whole level file with a single fault in it; a second fault would break the count of one.
struct CheckCase {
    const char* scene;
    const char* problem;  // expected fragment of one problem line
};

TEST_F(AssetCheck, EachFaultIsOneLineWithFileAndPath) {
    // In the last case the ref 1 is looked up among the ids of the inline prefab, not those of the
    // scene, whose only object has id 3. That prefab object has no name, so the message calls it
    // "Object".
    const CheckCase cases[] = {
        {R"({"objects": [{"components": [{"type": "Probe", "sped": 1}]}]})",
         "level.json: objects[0].components[0].sped: unknown field \"sped\" of Probe"},
        {R"({"objects": [{"components": [{"type": "Probe", "other": {"ref": 7}}]}]})",
         "level.json: objects[0].components[0].other: dangling reference: no object with id 7"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "onFire": [{"target": {"ref": 2}, "method": "Opne"}]}]},
                         {"id": 2, "name": "Gate", "components": [{"type": "Sight"}]}]})",
         "level.json: objects[0].components[0].onFire[0]: no behaviour of \"Gate\" has a method \"Opne\" "
         "(Sight)"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "sightMethod": "Ping", "sightTarget": {"ref": 1}},
                                                 {"type": "Sight"}]}]})",
         "level.json: objects[0].components[0].sightMethod: \"Ping\" is not a method of Sight on \"Object\""},
        {R"({"objects": [{"components": [{"type": "Probe", "method": "Ping"}]}]})",
         "level.json: objects[0].components[0].method: \"Ping\" has no target"},
        {R"({"objects": [{"id": 3, "name": "Spawner", "components": [{"type": "Probe",
              "prefab": {"id": 1, "components": [{"type": "Probe", "method": "Jump", "methodTarget": {"ref": 1}}]}}]}]})",
         "level.json: objects[0].components[0].prefab.components[0].method: no behaviour of \"Object\" has a "
         "method \"Jump\""},
    };
    for (const CheckCase& c : cases) {
        const auto problems = Check(c.scene);
        // ASSERT, not EXPECT: with no problems at all, problems[0] below would read past the end
        // of an empty vector.
        ASSERT_EQ(problems.size(), 1u) << c.scene << "\n" << Joined(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST_F(AssetCheck, TemplatesAndTheBuildListAreCheckedToo) {
    // Replaces the list from SetUp, so "missing" is named in the build list but has no scene file.
    Scenes(R"(["level", "missing"])");
    // No scene places this template, so it must be found in the folder itself. Its method "Nope"
    // brings no line of its own: without a Sight on the target, that missing component is the one
    // fault told.
    Write("resources/fx/Bad.json", R"({"name": "Bad", "components": [{"type": "Probe", "sightMethod": "Nope",
        "sightTarget": {"ref": 1}}], "id": 1})");
    const auto problems = Check(R"({"objects": []})");
    // The lines are joined so that the test does not depend on which of the two comes first.
    const std::string all = Joined(problems);
    EXPECT_EQ(problems.size(), 2u) << all;
    EXPECT_NE(all.find("build.json: the scene \"missing\" has no file scenes/missing.json"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("fx/Bad.json: components[0].sightTarget: object 1 \"Bad\" has no Sight component"),
              std::string::npos)
        << all;
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

/// A lens whose range the checker looks at: below 0 is a fault, 0 a warning.
struct Lens : Behaviour {
    // The default of 1 passes both checks, so the Scope template, which sets no range, adds
    // neither a problem nor a warning.
    float range = 1;
    // Static because the check below captures nothing and sees each Lens as const.
    static inline int checks = 0;
    static void Describe(ClassInfo<Lens>& c) {
        c.Field("range", &Lens::range);
        c.Check([](const Lens& l, std::vector<FieldFault>& out) {
            ++checks;
            // The field name is added to the component's path, giving "components[0].range" in the
            // line.
            if (l.range < 0) out.push_back({"range", "a range below 0 sees nothing"});
            // An empty field name leaves the path at the component, and the final true makes this
            // a warning, not a problem.
            if (l.range == 0) out.push_back({"", "a range of 0 sees only what touches it", true});
        });
    }
};

TEST_F(AssetCheck, AClassChecksItsFinalValuesAndItsWarningsDoNotFail) {
    if (ClassRegistry::Get().BeginModule("test:Lens")) ClassRegistry::Get().Register<Lens>("Lens");
    Write("resources/Scope.json", R"({"name": "Scope", "components": [{"type": "Lens"}]})");
    Write("scenes/level.json", R"({"objects": [
        {"name": "Blind", "components": [{"type": "Lens", "range": -1}]},
        {"name": "Short", "components": [{"type": "Lens", "range": 0}]},
        {"template": "Scope", "overrides": [{"components": [{"type": "Lens", "range": 0}]}]}]})");
    // The count is static and outlives a run, so it starts again from zero here.
    Lens::checks = 0;
    const CheckReport report = CheckAssets();
    ASSERT_EQ(report.problems.size(), 1u) << Joined(report.problems);
    EXPECT_NE(
        report.problems[0].find("level.json: objects[0].components[0].range: a range below 0 sees nothing"),
        std::string::npos);
    ASSERT_EQ(report.warnings.size(), 2u) << Joined(report.warnings);
    EXPECT_NE(report.warnings[0].find("objects[1].components[0]: warning: a range of 0 sees only"),
              std::string::npos);
    // Scope alone has the range 1 and would be silent; only the override's 0 gives this second
    // warning.
    EXPECT_NE(report.warnings[1].find("objects[2]"), std::string::npos)
        << "the override's value is the one checked";
    EXPECT_EQ(Lens::checks, 4) << "once per component: the three of the scene and the Scope template's own";
}

}  // namespace
}  // namespace qv::test
