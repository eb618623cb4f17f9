// The level-data format: every value kind, placed templates, and errors that name file and path.
#include "engine/Assets.h"
#include "engine/level/LoadError.h"
#include "engine/level/SceneBuilder.h"
#include "tests/engine/level/LevelFixture.h"

namespace qv::test {
namespace {

// Writes a one-scene game with two templates before each test; the test then loads its own scene
// text and looks at the objects or at the error.
class LevelData : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        Scenes(R"(["level"])");
        // A template that places another one inside it.
        Write("resources/Eye.json",
              R"({"id": 1, "name": "Eye", "components": [{"type": "Sight", "range": 2}]})");
        // Ids belong to their own file: both templates use id 1 for their root without a clash.
        // Reference 3 means the place where Eye is put, so the field "sight" gets the Sight
        // component of that Eye and not the one on Body.
        Write("resources/Knight.json",
              R"({"id": 1, "name": "Knight", "components": [{"type": "Probe", "sight": {"ref": 3}}],
            "children": [{"id": 2, "name": "Sight", "children": [{"id": 3, "template": "Eye"}]},
                         {"id": 4, "name": "Body", "components": [{"type": "Sight"}]}]})");
    }
    /// Loads `scene` as the level; returns the error text, or "" when it loaded.
    std::string Load(const std::string& scene) {
        Write("scenes/level.json", scene);
        InstallLevelModule();  // scene files are read once per loader
        try {
            // Index 0 is the only entry in the scene list that SetUp() wrote.
            E().LoadNow({0, ""});
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LevelData, ObjectsCarryTransformTagActivityAndEveryFieldKind) {
    // The loader just keeps the text it is given, so the test can check that the field's value
    // reached the loader of its kind.
    Assets::RegisterKind("TestSound", [](const JsonValue& v, LoadContext&) -> std::shared_ptr<const void> {
        return std::make_shared<TestSound>(TestSound{std::string(v.Text())});
    });
    // Object 1 refers to object 2, which comes later in the file, and to itself, so references can
    // only be resolved once the objects exist.
    ASSERT_EQ(Load(R"({"objects": [
        {"id": 1, "name": "P", "tag": "skeletton", "position": [1, 2, 3], "rotation": {"euler": [0, 90, 0]},
         "scale": [2, 2, 2], "components": [{"type": "Probe", "value": 3, "speed": 1.5, "label": "hi",
           "sound": "sfx/hit", "prefab": "Knight", "buddy": {"ref": 1, "component": "Probe"},
           "onFire": [{"target": {"ref": 2}, "method": "Look"}, {"target": {"ref": 1, "component": "Probe"}, "method": "Ping"}]}]},
        {"id": 2, "name": "Off", "active": false, "rotation": [0, 0, 0, 2], "components": [{"type": "Sight", "enabled": false}]}
    ]})"),
              "");
    SceneObject* p = E().Find("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Tag(), "skeletton");
    EXPECT_NEAR(p->Position().z, 3, 1e-6);
    // A turn of 90 degrees about y takes the x axis to minus z, which also fixes the direction of
    // the turn.
    EXPECT_NEAR((p->Rotation() * Vec3{1, 0, 0}).z, -1, 1e-5);
    EXPECT_NEAR(p->LocalScale().y, 2, 1e-6);
    Probe* probe = p->GetComponent<Probe>();
    EXPECT_EQ(probe->value, 3);
    EXPECT_FLOAT_EQ(probe->speed, 1.5f);
    EXPECT_EQ(probe->label, "hi");
    EXPECT_EQ(probe->sound->path, "sfx/hit");
    ASSERT_TRUE(probe->prefab);
    EXPECT_EQ(probe->prefab->Name(), "Knight");
    EXPECT_EQ(probe->buddy.Get(), probe);
    EXPECT_EQ(E().Find("Off"), nullptr);  // inactive objects are not found
    // Roots() keeps the order of the file and includes inactive objects, so the second entry is
    // "Off".
    SceneObject* off = E().Roots()[1].get();
    EXPECT_FALSE(off->ActiveSelf());
    // The quaternion [0, 0, 0, 2] has length 2, so dividing by it gives w = 1.
    EXPECT_NEAR(off->LocalRotation().w, 1, 1e-6);  // normalised
    EXPECT_FALSE(off->GetComponent<Sight>()->Enabled());
    off->SetActive(true);
    probe->Fire();
    // The bindings run in the order of the list. Only Probe logs its Awake, so none is expected
    // for the Sight on "Off".
    EXPECT_EQ((std::vector<std::string>{"Awake P", "Look Off", "Ping P"}), Events());
}

TEST_F(LevelData, PlacedTemplatesTakeOverridesOfNestedChildrenAndLendTheirChildrenIds) {
    // "ids" gives children of the placed template ids in this scene, so Watcher can refer to them
    // as 21 and 22. The override without a path applies to the root of the placement, and its
    // reference 30 is an id of the scene, not of the template.
    ASSERT_EQ(Load(R"({"objects": [
        {"id": 20, "template": "Knight", "name": "Hero", "position": [4, 0, 0],
         "ids": {"Sight": 21, "Sight/Eye": 22},
         "overrides": [{"path": "Sight/Eye", "components": [{"type": "Sight", "range": 9}]},
                       {"path": "Body", "name": "Torso", "active": false},
                       {"components": [{"type": "Probe", "label": "hero", "other": {"ref": 30}}]}]},
        {"id": 30, "name": "Watcher", "components": [{"type": "Probe", "other": {"ref": 21}, "sight": {"ref": 22}}]},
        {"id": 40, "template": "Knight"}
    ]})"),
              "");
    SceneObject* hero = E().Find("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_NEAR(hero->Position().x, 4, 1e-6);
    Sight* eye = hero->FindChild("Sight/Eye")->GetComponent<Sight>();
    EXPECT_FLOAT_EQ(eye->range, 9);
    Probe* heroProbe = hero->GetComponent<Probe>();
    EXPECT_EQ(heroProbe->label, "hero");
    EXPECT_EQ(heroProbe->sight.Get(), eye);  // the template's own reference, kept
    EXPECT_EQ(heroProbe->other.Get(), E().Find("Watcher"));
    // The override finds the child by its name in the template, Body, and after the load it
    // answers only to its new name. FindChild() also finds inactive children, unlike Find().
    EXPECT_NE(hero->FindChild("Torso"), nullptr);
    EXPECT_FALSE(hero->FindChild("Torso")->ActiveSelf());
    Probe* watcher = Get<Probe>("Watcher");
    EXPECT_EQ(watcher->other.Get(), hero->FindChild("Sight"));
    EXPECT_EQ(watcher->sight.Get(), eye);
    // The second placement is untouched by the first one's overrides.
    SceneObject* plain = E().Roots()[2].get();
    // A placement without a name of its own keeps the one from the template.
    EXPECT_EQ(plain->Name(), "Knight");
    // The 2 comes from Eye.json; a 9 here would mean that the first override had changed the
    // shared template.
    EXPECT_FLOAT_EQ(plain->FindChild("Sight/Eye")->GetComponent<Sight>()->range, 2);
    EXPECT_NE(plain->FindChild("Body"), nullptr);
}

TEST_F(LevelData, InlineTemplatesAreKeptInTheSceneAndInstantiateLater) {
    // The inline template has its own ids: its id 1 does not clash with the Spawner's, and the
    // reference inside it means the bone.
    ASSERT_EQ(Load(R"({"objects": [{"id": 1, "name": "Spawner", "components": [{"type": "Probe",
        "prefab": {"id": 1, "name": "Bone", "components": [{"type": "Probe", "buddy": {"ref": 1}}]}}]}]})"),
              "");
    const TemplateRef& t = Get<Probe>("Spawner")->prefab;
    ASSERT_TRUE(t);
    // Nothing made a Bone during the load; the template only waits in the field until it is
    // instantiated here.
    SceneObject* bone = t->Instantiate({0, 0, 0}, Quat::Identity());
    EXPECT_EQ(bone->Name(), "Bone");
    // The reference names no component, so the type of the field decides that it is the Probe.
    EXPECT_EQ(bone->GetComponent<Probe>()->buddy.Get(), bone->GetComponent<Probe>());
}

TEST_F(LevelData, WholeNumbersReachTheLimitsOfTheField) {
    // The two ends of a 32-bit int, and 4.0, which is written with a decimal point but is still a
    // whole number. The first pair names the type that the other two follow.
    for (const auto& [text, expected] :
         {std::pair{"2147483647", 2147483647LL}, {"-2147483648", -2147483648LL}, {"4.0", 4LL}}) {
        ASSERT_EQ(
            Load(std::string(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "value": )") +
                 text + "}]}]}"),
            "");
        // Each Load() replaces the level before it, so the name "P" finds the object of this
        // round.
        EXPECT_EQ(Get<Probe>("P")->value, expected) << text;
    }
}

struct BrokenCase {
    const char* scene;
    const char* message;  // expected fragment, after "level.json: "
};

TEST_F(LevelData, ErrorsNameTheFileTheJsonPathAndTheCause) {
    // The misspelt "vaule" is the input under test, here and in the cases below, so it must not be
    // corrected.
    Write("resources/Broken.json", R"({"name": "Broken", "components": [{"type": "Probe", "vaule": 1}]})");
    // Each scene is wrong in one place, often behind valid siblings, so that the index in the path
    // is checked too. The numbers sit just past a limit: -2147483649 is one below the smallest
    // int, 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if cut
    // down to an int, and 1e300 fits a double but not a float. In the last case column 24 is the
    // brace after the stray comma.
    const BrokenCase cases[] = {
        {R"({"objcts": []})", "objcts: unknown key"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "objects[0].components[0].type: unknown component type \"Nope\""},
        {R"({"objects": [{}, {"components": [{"type": "Probe", "vaule": 1}]}]})",
         "objects[1].components[0].vaule: unknown field \"vaule\" of Probe"},
        {R"({"objects": [{"children": [{}, {"components": [{"type": "Probe", "speed": "fast"}]}]}]})",
         "objects[0].children[1].components[0].speed: expected a number, got \"fast\""},
        {R"({"objects": [{"components": [{"type": "Probe", "other": {"ref": 99}}]}]})",
         "objects[0].components[0].other: dangling reference: no object with id 99"},
        {R"({"objects": [{"id": 1}, {"id": 1}]})", "objects[1].id: duplicate id 1 (also at objects[0].id)"},
        {R"({"objects": [{"postion": [0, 0, 0]}]})", "objects[0].postion: unknown key \"postion\""},
        {R"({"objects": [{"rotation": [0, 0, 1]}]})", "objects[0].rotation: expected a quaternion"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Sight"}, {"type": "Probe", "buddy": {"ref": 1, "component": "Sight"}}]}]})",
         "objects[0].components[1].buddy: the field takes a Probe, and Sight is not one"},
        {R"({"objects": [{"id": 1, "name": "Bare"}, {"components": [{"type": "Probe", "buddy": {"ref": 1}}]}]})",
         "objects[1].components[0].buddy: object 1 \"Bare\" has no Probe component"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "onFire": [{"target": {"ref": 1}, "method": "Ping", "when": 1}]}]}]})",
         "objects[0].components[0].onFire[0].when: unknown field \"when\""},
        {R"({"objects": [{"components": [{"type": "Probe", "picture": "ui/x"}]}]})",
         "objects[0].components[0].picture: no loader is registered for assets of kind \"TestPicture\""},
        {R"({"objects": [{"components": [{"type": "Probe", "prefab": "Nowhere"}]}]})",
         "objects[0].components[0].prefab: template \"Nowhere\": Resource not found: Nowhere"},
        {R"({"objects": [{"template": "../Knight"}]})", "objects[0].template: Resource not found"},
        {R"({"objects": [{"template": "Knight", "overrides": [{"path": "Nose", "active": false}]}]})",
         "objects[0].overrides[0].path: the template has no child \"Nose\""},
        {R"({"objects": [{"template": "Knight", "ids": {"Nose": 5}}]})",
         "objects[0].ids.Nose: the template \"Knight\" has no child \"Nose\""},
        {R"({"objects": [{"template": "Knight", "overrides": [{"path": "Sight", "components": [{"type": "Probe"}]}]}]})",
         "objects[0].overrides[0].components[0]: \"Sight\" has no Probe component to override"},
        {R"({"objects": [{"template": "Knight", "overrides": [{"path": "Body", "components": [{"type": "Sight", "range": "far"}]}]}]})",
         "objects[0].overrides[0].components[0].range: expected a number"},
        {R"({"objects": [{"template": "Knight", "children": []}]})",
         "objects[0].children: unknown key \"children\""},
        {R"({"objects": [{"template": "Broken"}]})",
         "Broken.json: components[0].vaule: unknown field \"vaule\" of Probe"},
        {R"({"objects": [{"components": [{"type": "Probe", "value": 38888888888888888888888}]}]})",
         "objects[0].components[0].value: expected a whole number from -2147483648 to 2147483647"},
        {R"({"objects": [{"components": [{"type": "Probe", "value": 18446744073709551615}]}]})",
         "value: expected a whole number from -2147483648 to 2147483647"},
        {R"({"objects": [{"components": [{"type": "Probe", "value": -2147483649}]}]})",
         "value: expected a whole number from"},
        {R"({"objects": [{"components": [{"type": "Probe", "value": 2.5}]}]})",
         "value: expected a whole number from"},
        {R"({"objects": [{"components": [{"type": "Probe", "speed": 1e300}]}]})",
         "speed: expected a number within the range of a float"},
        {R"({"objects": [ {"id": 1,} ]})", "level.json: invalid JSON at line 1, column 24"},
    };
    for (const BrokenCase& c : cases) {
        // Overwrites the scene file of the case before and installs the level module again, so no
        // case sees an earlier one's text.
        const std::string error = Load(c.scene);
        EXPECT_NE(error.find(c.message), std::string::npos) << "scene: " << c.scene << "\nerror: " << error;
        // Bad content inside a template is reported under the template's file, so only the other
        // messages must name the level.
        if (std::string(c.message).find("Broken.json") == std::string::npos) {
            EXPECT_NE(error.find("level.json: "), std::string::npos) << error;
        }
        // A failed load must leave nothing behind, not even the objects that came before the bad
        // one in the file.
        EXPECT_TRUE(E().Roots().empty()) << c.scene;
    }
    // Many of the scenes hold a Probe, whose Awake would have logged a line, so an empty log shows
    // that no Awake ran in a load that failed.
    EXPECT_TRUE(Events().empty());
}

TEST_F(LevelData, ATemplateThatPlacesItselfOrATooDeepTreeIsAnErrorNotARecursion) {
    // The template contains a placement of itself, so building it without a check would never end.
    Write("resources/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    EXPECT_NE(Load(R"({"objects": [{"template": "Loop"}]})").find("the template \"Loop\" places itself"),
              std::string::npos);
    std::string deep;
    // Builds 600 objects, each the only child of the one before, with an empty object innermost.
    // Each opening piece gets its closing "]}" below, so the JSON is valid and only the depth is
    // too much for the limit of 512.
    for (int i = 0; i < 600; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 600; ++i) deep += "]}";
    EXPECT_NE(Load(R"({"objects": [)" + deep + "]}").find("objects nest deeper than 512 levels"),
              std::string::npos);
    // Neither of the two failed loads may leave a partly built tree in the engine.
    EXPECT_TRUE(E().Roots().empty());
}

}  // namespace
}  // namespace qv::test
