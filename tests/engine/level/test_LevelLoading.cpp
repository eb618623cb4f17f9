// Loading levels: order of creation and hooks, survivors, objects made during a level.
#include "engine/level/LoadError.h"
#include "tests/engine/level/LevelFixture.h"

namespace qv::test {
namespace {

// Loads small JSON scenes written for each test, then checks which objects exist and which hooks
// ran, in what order. SetUp lists two scenes that share a persistent Keeper, so moving from one to
// the other exercises both survival and the removal of a duplicate. Probe components write what
// they hear to the shared Events() log, which a test clears when only the latest load matters.
// LoadNow acts within the call, while RequestLoad is carried out by the next Step. The last tests
// turn to templates, which come from the installed level loader.
class LevelLoading : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        Scenes(R"(["first", "second"])");
        // The probe's references point forward in the file: they must resolve anyway.
        Write("scenes/first.json", R"({"objects": [
            {"id": 1, "name": "Keeper", "components": [{"type": "Probe", "keep": true, "singleton": true, "value": 5}]},
            {"id": 2, "name": "A", "components": [{"type": "Probe", "other": {"ref": 4}, "sight": {"ref": 4}}]},
            {"id": 3, "name": "B", "children": [{"id": 4, "name": "Eye", "components": [{"type": "Sight"}]}]}
        ]})");
        Write("scenes/second.json", R"({"objects": [
            {"id": 1, "name": "Keeper", "components": [{"type": "Probe", "keep": true, "singleton": true}]},
            {"id": 2, "name": "C", "components": [{"type": "Probe"}]}
        ]})");
    }
};

TEST_F(LevelLoading, EveryObjectExistsAndIsFilledBeforeTheFirstCreatedHook) {
    E().LoadNow({-1, "first"});
    EXPECT_EQ(E().LoadedLevel().index, 0);
    // The scene holds four objects, Keeper, A, B and the nested Eye, so even Keeper, first in the
    // file, must count 4 when its hook runs.
    EXPECT_EQ(Get<Probe>("Keeper")->objectsAtAwake, 4u);
    Probe* a = Get<Probe>("A");
    EXPECT_EQ(a->objectsAtAwake, 4u);
    EXPECT_EQ(a->other.Get(), E().Find("B/Eye"));
    EXPECT_EQ(a->sight.Get(), E().Find("B/Eye")->GetComponent<Sight>());
    EXPECT_EQ((std::vector<std::string>{"Awake Keeper", "Awake A"}), Events());
}

TEST_F(LevelLoading, SurvivorsKeepStateAndHearOfTheLoadOnceNewObjectsAndTheDuplicateNever) {
    E().LoadNow({0, ""});
    Probe* keeper = Get<Probe>("Keeper");
    keeper->value = 42;
    Events().clear();
    E().RequestLoad("second");
    E().Step();
    ASSERT_EQ(Get<Probe>("Keeper"), keeper);  // the duplicate destroyed itself
    EXPECT_EQ(keeper->value, 42);
    EXPECT_EQ(keeper->afterLoads, 1);
    EXPECT_EQ(Get<Probe>("C")->afterLoads, 0);
    EXPECT_EQ(E().Find("A"), nullptr);
    // The first entry comes from the second file's Keeper, which wakes before it is gone; the
    // survivor is not woken again and logs only the load.
    EXPECT_EQ((std::vector<std::string>{"Awake Keeper", "Awake C", "Loaded Keeper 1"}), Events());
    E().Step();
    EXPECT_EQ(E().Roots().size(), 2u);  // the original keeper and C
}

TEST_F(LevelLoading, ObjectsMadeDuringALevelGoWithItAndTheLastRequestWins) {
    Write("resources/Spark.json", R"({"name": "Spark", "components": [{"type": "Probe"}]})");
    E().LoadNow({-1, "first"});
    Ref<SceneObject> spark = LoadTemplate("Spark")->Instantiate({1, 2, 0}, Quat::Identity());
    Ref<SceneObject> plain = E().CreateObject("Made");
    // The two calls ask for different levels, so ending in the second shows that the later request
    // replaced the earlier one.
    E().RequestLoad("first");
    E().RequestLoad(1);
    E().Step();
    EXPECT_EQ(E().LoadedLevel().name, "second");
    EXPECT_FALSE(spark);
    EXPECT_FALSE(plain);
    EXPECT_NE(E().Find("Keeper"), nullptr);
}

TEST_F(LevelLoading, AFailedLoadLeavesNothingHalfMadeAndRunsNoHook) {
    // C is valid and comes before the broken D, so a loader that built objects as it read would
    // leave C behind; reference 9 matches no id in the file.
    Write("scenes/second.json", R"({"objects": [
        {"id": 1, "name": "C", "components": [{"type": "Probe"}]},
        {"id": 2, "name": "D", "components": [{"type": "Probe", "other": {"ref": 9}}]}]})");
    InstallLevelModule();
    try {
        E().LoadNow({-1, "second"});
        FAIL() << "no error";
    } catch (const LoadError& e) {
        // Positions in the path count from zero: objects[1] is D and components[0] its Probe.
        EXPECT_NE(
            std::string(e.what()).find("second.json: objects[1].components[0].other: dangling reference"),
            std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(E().Roots().empty());
    EXPECT_TRUE(Events().empty());
}

TEST_F(LevelLoading, UnknownLevelsAreErrors) {
    EXPECT_THROW(E().LoadNow({-1, "third"}), Error);
    EXPECT_THROW(E().LoadNow({7, ""}), Error);
    Scenes(R"(["../outside"])");
    // Installing stays outside the try, so the bad name has to surface from the load itself.
    InstallLevelModule();
    try {
        E().LoadNow({0, ""});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("scenes[0]: a scene name is a plain file name"),
                  std::string::npos);
    }
}

TEST_F(LevelLoading, TemplatesAreParsedOnceAndInstancesKeepTheirRootsNameAndOwnReferences) {
    Write("resources/fx/Knight.json", R"({"id": 1, "name": "Knight", "position": [9, 9, 9], "components": [
        {"type": "Probe", "sight": {"ref": 2}}],
        "children": [{"id": 2, "name": "Sight", "position": [0, 1, 0], "components": [{"type": "Sight"}]}]})");
    TemplateRef t = LoadTemplate("fx/Knight");
    EXPECT_EQ(LoadTemplate("fx/Knight"), t);
    SceneObject* k1 = t->Instantiate({1, 0, 0}, Quat::Identity());
    // The half turn is about the vertical axis, and Sight sits on that axis at local (0, 1, 0), so
    // its world height stays 1. The root's x is the 5 given here, not the template's 9.
    SceneObject* k2 = Instantiate(t, {5, 0, 0}, Quat::AngleAxis(180, Vec3::Up()));
    EXPECT_EQ(k1->Name(), "Knight");
    EXPECT_EQ(k2->Name(), "Knight");
    EXPECT_NEAR(k2->Position().x, 5, 1e-5);
    EXPECT_NEAR(k2->FindChild("Sight")->Position().y, 1, 1e-5);
    EXPECT_EQ(k1->GetComponent<Probe>()->sight.Get(), k1->FindChild("Sight")->GetComponent<Sight>());
    EXPECT_EQ(k2->GetComponent<Probe>()->sight.Get(), k2->FindChild("Sight")->GetComponent<Sight>());
    // Counted when k1 woke: its root and its child, before k2 was made and with no level loaded.
    EXPECT_EQ(k1->GetComponent<Probe>()->objectsAtAwake, 2u);
    EXPECT_THROW(LoadTemplate("../scenes/first"), Error);
    EXPECT_THROW(LoadTemplate("Nowhere"), Error);
}

/// Levels without template resources, as a loader made for one test would be.
class NoTemplates final : public LevelLoader {
  public:
    // Accepts whatever name is asked for as level 0.
    LevelInfo Resolve(const LevelRequest& r) override { return {0, r.name}; }
    void Create(const LevelInfo&) override {}
};

TEST_F(LevelLoading, TemplatesComeFromTheInstalledLevelLoaderAlone) {
    Write("resources/Spark.json", R"({"name": "Spark"})");
    EXPECT_EQ(LoadTemplate("Spark")->Name(), "Spark");
    const auto cause = [](const std::string& path) {
        try {
            LoadTemplate(path);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Spark was already loaded once above, so an error now shows that the earlier result is not
    // handed out after the loader changes.
    E().SetLevelLoader(std::make_shared<NoTemplates>());
    EXPECT_EQ(cause("Spark"), "Cannot load template Spark: the level loader has no templates");
    E().SetLevelLoader(nullptr);
    EXPECT_EQ(cause("Spark"), "Cannot load template Spark: no level loader is installed");
}

}  // namespace
}  // namespace qv::test
