// The asset kinds "AnimationClip" and "AudioClip": inline, by resource path, and their errors.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <unistd.h>

#include "engine/AssetFile.h"
#include "engine/Assets.h"
#include "engine/ClassRegistry.h"
#include "engine/Resources.h"
#include "tests/engine/anim/AnimFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

// Level data as the loader reads it: the value lives as long as the test program.
const JsonValue& Data(const nlohmann::json& v) {
    // A growing vector moves only the shared_ptrs, not the documents they own, so the references
    // returned earlier stay valid.
    static std::vector<std::shared_ptr<const JsonDocument>> kept;
    return kept.emplace_back(JsonDocument::FromLibrary(v))->Root();
}

// Stands in for the level loader: keeps the JSON path and reports "file: path: cause".
class FakeContext final : public LoadContext {
  public:
    // Fail() is [[noreturn]], so these overrides need no return value: a clip that asked for an
    // object, component or template would end in an Error.
    SceneObject* ResolveObject(const JsonValue&) override { Fail("no objects here"); }
    Component* ResolveComponent(const JsonValue&, const char*, bool (*)(const Component*)) override {
        Fail("no components here");
    }
    TemplateRef ResolveTemplate(const JsonValue&) override { Fail("no templates here"); }
    // Passes itself on to the loader, so a failure deep inside an asset still comes back through
    // Fail() with the path collected so far.
    std::shared_ptr<const void> ResolveAsset(const std::string& kind, const JsonValue& value) override {
        const Assets::Loader* loader = Assets::FindKind(kind);
        if (!loader) Fail("unknown asset kind " + kind);
        return (*loader)(value, *this);
    }
    [[noreturn]] void Fail(const std::string& cause) override {
        // The segments are joined with nothing between them, so each must bring its own dot or
        // brackets, as in ".components[0].clips[1].length".
        std::string where;
        for (const auto& s : path_) where += s;
        throw Error("scenes/level1.json: " + where + ": " + cause);
    }
    void PushPath(std::string_view segment, std::string_view more) override {
        // Both parts become one entry, which lets a single PopPath() undo one PushPath().
        path_.emplace_back(segment).append(more);
    }
    // Needs a matching PushPath() before it, because pop_back() on an empty vector is undefined.
    void PopPath() override { path_.pop_back(); }

  private:
    std::vector<std::string> path_;
};

// Gives each test its own resource folder and fills components through their class descriptions,
// so the tests run the same field readers that level data goes through.
class AnimAssetTest : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        // Write() opens files without making folders, so both folders have to exist before a test
        // writes to them.
        fs::create_directories(root_ / "resources/clips");
        fs::create_directories(root_ / "resources/sounds");
        // The root is the folder above "resources": the path "clips/gate_open" in a test stands
        // for resources/clips/gate_open.json below it.
        Resources::SetRoots({root_});
    }
    void TearDown() override {
        // Drops the cached asset files, so that nothing read in one test is still held when the
        // next one writes its own files.
        ClearAssetFileCache();
        AnimTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a load can look for it.
        std::ofstream(root_ / "resources" / rel) << text;
    }
    // Fills a fresh Animation from level-data fields, as the loader would.
    Animation* Load(const nlohmann::json& fields) {
        SceneObject* o = E().CreateObject("Gate");
        // Made inactive before the component is added, so that the fields are filled in before the
        // Animation can come to life and act on them.
        o->SetActive(false);
        auto* a = o->AddComponent<Animation>();
        const ClassDesc* desc = ClassRegistry::Get().Find("Animation");
        // nlohmann::json keeps object keys sorted, so "clip" is read before "clips" whatever order
        // the test writes them in.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // The segment lasts for one field. It has to come off again even when read() throws,
            // since LoadError() uses the same ctx for case after case and a leftover would show up
            // in the next path.
            PathScope scope(ctx, ".components[0]." + it.key());
            // Each key must be a described field of Animation, as the result of FindField() is
            // used without a check.
            desc->FindField(it.key())->read(*a, Data(it.value()), ctx);
        }
        return a;
    }
    // Turns the outcome into text. When nothing is thrown it gives "no error", which matches none
    // of the expected fragments and reads well in a failed test.
    std::string LoadError(const nlohmann::json& fields) {
        try {
            Load(fields);
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    }
    FakeContext ctx;
    test::TempFolder folder_;
    // Must stay below folder_: members are initialised in the order of their declaration, and this
    // one asks folder_ for its path.
    fs::path root_ = folder_.Path();
};

TEST_F(AnimAssetTest, InlineClipAndClipFileByPath) {
    // The events are written out of time order on purpose, 0.5 before 0.1, and the two rotation
    // keys use both accepted forms, Euler angles and a quaternion.
    Write("clips/gate_open.json", R"({ "name": "gateopen", "length": 0.5, "wrap": "once",
        "tracks": [ { "path": "Door", "position": [[0, [0, 0, 0]], [0.5, [0, 2, 0]]],
                      "rotation": [[0, {"euler": [0, 0, 0]}], [0.5, [0, 0, 0, 1]]] } ],
        "events": [ { "time": 0.5, "method": "OnOpened" }, { "time": 0.1, "method": "Creak", "arg": 2 } ] })");
    // The same path stands in "clips" and in "clip", which lets the test check below that both
    // fields share one loaded clip.
    Animation* a = Load(nlohmann::json::parse(R"({
        "clips": [ "clips/gate_open",
                   { "name": "gateclose", "length": 0.4, "wrap": "loop",
                     "events": [ { "time": 0.4, "method": "PlayCloseAudio", "arg": "thud" } ] } ],
        "clip": "clips/gate_open", "playAutomatically": false })"));
    ASSERT_EQ(a->clips.size(), 2u);
    const AnimationClip& open = *a->clips[0];
    EXPECT_EQ(open.name, "gateopen");
    EXPECT_FLOAT_EQ(open.length, 0.5f);
    ASSERT_EQ(open.tracks.size(), 1u);
    EXPECT_EQ(open.tracks[0].path, "Door");
    // Time 0.25 is halfway between the keys at 0 and 0.5, so y is halfway between 0 and 2.
    EXPECT_EQ(open.tracks[0].SamplePosition(0.25f), (Vec3{0, 1, 0}));
    ASSERT_EQ(open.events.size(), 2u);
    EXPECT_EQ(open.events[0].method, "Creak");  // sorted by time
    // std::get throws if the variant holds another type, so this also checks that the argument 2
    // was loaded as an int and not as a float.
    EXPECT_EQ(std::get<int>(open.events[0].arg.value), 2);
    EXPECT_EQ(a->clip, a->clips[0]);  // one file, loaded once
    EXPECT_EQ(a->clips[1]->wrap, WrapMode::Loop);
    EXPECT_EQ(std::get<std::string>(a->clips[1]->events[0].arg.value), "thud");
    EXPECT_FALSE(a->playAutomatically);
}

TEST_F(AnimAssetTest, ErrorsNameTheJsonPath) {
    // The wrong value is "up" in the second key: key 1, its value at index 1, the y part at index
    // 1. That gives position[1][1][1] in the expected message.
    Write("clips/broken.json", R"({ "name": "broken", "length": 1,
        "tracks": [ { "position": [[0, [0, 0, 0]], [0.5, [0, "up", 0]]] } ] })");
    Write("clips/notjson.json", "{ name: ");
    struct Case {
        const char* fields;
        // A fragment of the message. Inline data is reported by its path in the level, while bad
        // content in a clip file is reported by the file's name and, where there is one, the path
        // inside it.
        const char* expected;
    };
    // Each case breaks one rule and is otherwise valid. For the key times, position[1][0] is the
    // time of the second key, 0.2, which comes after 0.5; the event argument 9999999999 does not
    // fit into 32 bits.
    const Case cases[] = {
        {R"({"clips": [{"name": "a", "length": 1}, {"name": "b", "length": 0}]})",
         "scenes/level1.json: .components[0].clips[1].length: a clip's length must be greater than 0"},
        {R"({"clips": [{"name": "a", "length": 1, "wrap": "pingpong"}]})",
         ".components[0].clips[0].wrap: unknown value \"pingpong\" (one of: once, loop, clamp)"},
        {R"({"clip": {"name": "a", "length": 1, "events": [{"time": 2, "method": "Late"}]}})",
         ".components[0].clip.events[0].time: an event's time must lie within the clip"},
        {R"({"clip": {"name": "a", "length": 1, "events": [{"time": 0.5}]}})",
         ".components[0].clip.events[0]: an event needs a \"method\""},
        {R"({"clip": {"name": "a", "length": 1, "tracks": [{"path": "", "position": [[0.5, [0,0,0]], [0.2, [0,0,0]]]}]}})",
         ".components[0].clip.tracks[0].position[1][0]: key times must not decrease"},
        {R"({"clip": {"name": "a", "length": 1, "events": [{"time": 0.5, "method": "Creak", "arg": 9999999999}]}})",
         ".components[0].clip.events[0].arg: expected a whole number from -2147483648 to 2147483647"},
        {R"({"clip": {"length": 1}})", ".components[0].clip: a clip needs a \"name\""},
        {R"({"clip": {"name": "a", "length": 1, "speed": 2}})",
         ".components[0].clip.speed: unknown field \"speed\""},
        {R"({"clip": "clips/missing"})",
         ".components[0].clip: AnimationClip Resource not found: clips/missing"},
        {R"({"clip": "clips/broken"})",
         "broken.json at tracks[0].position[1][1][1]: expected a number, got \"up\""},
        {R"({"clip": "clips/notjson"})", "notjson.json is not valid JSON"},
        {R"({"clip": 5})", ".components[0].clip: expected a resource path or an inline object, got 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_THAT(LoadError(nlohmann::json::parse(c.fields)), ::testing::HasSubstr(c.expected));
    }
}

TEST_F(AnimAssetTest, HostileClipAndSoundFilesEndInOneLineNotInACrashOrAHugeRead) {
    // The brackets are balanced, so the nesting depth is the only thing wrong with this text.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Write("clips/deep.json", R"({"name": "deep", "length": 1, "events": )" + deep + "}");
    Write("clips/huge.json", "{}");
    // Extends the two-byte file to 2^30 bytes, the 1 GiB of the expected message, without writing
    // them. The size has to be checked before the content is read for this case to end quickly.
    ASSERT_EQ(::truncate((root_ / "resources/clips/huge.json").c_str(), off_t{1} << 30), 0);
    std::string manyEvents;
    // The loop runs up to and including the limit, so it makes one event too many: 10001 where
    // 10000 are allowed. The comma goes before each event but the first.
    for (size_t i = 0; i <= kMaxClipEvents; ++i)
        manyEvents += std::string(i ? "," : "") + R"({"time": 0, "method": "M"})";
    struct Case {
        // A std::string, as two of the cases are put together at run time and a plain pointer
        // would outlive its text.
        std::string fields;
        const char* expected;
    };
    // In deep.json 40 characters come before the first bracket, so column 2040 is the 2000th
    // bracket. The last case cuts 1000 opening and 1000 closing brackets out of the middle of the
    // text: this still parses, and fails only because a method must be a text.
    const Case cases[] = {
        {R"({"clip": "clips/deep"})",
         "deep.json is not valid JSON (invalid JSON at line 1, column 2040: arrays and objects nest deeper"},
        {R"({"clip": "clips/huge"})", "huge.json: too large for an asset file (1 GiB; at most 64 MiB)"},
        {R"({"clip": {"name": "a", "length": 1, "events": [)" + manyEvents + "]}}",
         ".components[0].clip.events: a clip holds at most 10000 events (this one has 10001)"},
        {R"({"clip": {"name": "a", "length": 1, "events": [{"time": 0, "method": )" +
             deep.substr(99000, 2000) + "}]}}",
         ".components[0].clip.events[0].method: expected a text, got [[[["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string error = LoadError(nlohmann::json::parse(c.fields));
        EXPECT_THAT(error, ::testing::HasSubstr(c.expected));
        // The wrong value in the last case is 2000 characters long, so this limit holds only if
        // the message shortens what it quotes.
        EXPECT_LT(error.size(), 400u);
    }
    // The mixer opens a sound's file: a path out of the resources never gets that far.
    const ClassDesc* desc = ClassRegistry::Get().Find("AudioSource");
    auto* s = E().CreateObject("Knight")->AddComponent<AudioSource>();
    // An absolute path, one that starts by going up, one that goes up past its own folder halfway,
    // and an empty one. Either of the two messages below is accepted for each.
    for (const char* file : {"/etc/shadow", "../x", "sounds/../../x", ""}) {
        SCOPED_TRACE(file);
        try {
            // Each inner pair starts with a string, so nlohmann::json builds an object from this
            // list and not an array.
            desc->FindField("clip")->read(*s, Data(nlohmann::json{{"length", 1}, {"file", file}}), ctx);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(),
                        ::testing::AnyOf(::testing::HasSubstr("an audio clip's file is a resource path"),
                                         ::testing::HasSubstr("an audio clip needs a \"file\"")));
        }
    }
}

TEST_F(AnimAssetTest, AudioClipByDescriptorPathOrInline) {
    // The sound file step.wav is never written: the length comes from the descriptor, and loading
    // the clip works without the sound itself.
    Write("sounds/step.json", R"({ "length": 0.4, "file": "sounds/step.wav" })");
    SceneObject* o = E().CreateObject("Knight");
    auto* s = o->AddComponent<AudioSource>();
    const ClassDesc* desc = ClassRegistry::Get().Find("AudioSource");
    desc->FindField("clip")->read(*s, Data("sounds/step"), ctx);
    ASSERT_TRUE(s->clip);
    EXPECT_FLOAT_EQ(s->clip->length, 0.4f);
    EXPECT_EQ(s->clip->file, "sounds/step.wav");

    // A second read into the same field replaces the clip that the first one set.
    desc->FindField("clip")->read(
        *s, Data(nlohmann::json::parse(R"({"length": 1.5, "file": "sounds/music.ogg"})")), ctx);
    EXPECT_FLOAT_EQ(s->clip->length, 1.5f);

    try {
        // This test calls the reader directly and not through Load(), so it pushes a path segment
        // by hand to see it in the message.
        PathScope scope(ctx, ".step");
        desc->FindField("clip")->read(*s, Data(nlohmann::json::parse(R"({"file": "sounds/x.wav"})")), ctx);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(".step: an audio clip needs a \"length\""));
    }
}

TEST_F(AnimAssetTest, ClassesAndKindsRegisterOnce) {
    // Each function is called twice, and the second round must neither throw nor lose a class or
    // an asset kind.
    RegisterAnimClasses(ClassRegistry::Get());
    RegisterAudioClasses(ClassRegistry::Get());
    RegisterParticleClasses(ClassRegistry::Get());
    RegisterAnimClasses(ClassRegistry::Get());
    RegisterAudioClasses(ClassRegistry::Get());
    RegisterParticleClasses(ClassRegistry::Get());
    for (const char* name : {"Animation", "AudioSource", "ParticleSystem"}) {
        EXPECT_NE(ClassRegistry::Get().Find(name), nullptr) << name;
    }
    EXPECT_NE(Assets::FindKind("AnimationClip"), nullptr);
    EXPECT_NE(Assets::FindKind("AudioClip"), nullptr);
}

TEST_F(AnimAssetTest, ClipEventsAreListedForTheWiringCheck) {
    Animation* a = Load(nlohmann::json::parse(
        R"({"clips": [{"name": "snap", "length": 1, "events": [{"time": 1, "method": "PlaySnapAudio"}]}]})"));
    std::vector<Wiring> wiring;
    // Load() leaves the object inactive, so the events are listed without the clip ever playing.
    a->Class()->CollectWiring(*a, wiring);
    ASSERT_EQ(wiring.size(), 1u);
    EXPECT_EQ(wiring[0].method, "PlaySnapAudio");
    // A clip event names only a method; its target is the object that carries the Animation. The
    // field path starts at the component, without the ".components[0]" of the level.
    EXPECT_EQ(wiring[0].object, &a->Owner());
    EXPECT_EQ(wiring[0].field, "clips[0].events[0]");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(AnimTest, TheExampleClipFileLoads) {
    // Reads the assets of the source tree and not a temporary folder, so a change to knight_run
    // there has to keep to the values checked below.
    Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets"});
    FakeContext ctx;
    // The loader returns a shared_ptr to const void, so the cast is unchecked and relies on this
    // loader making an AnimationClip.
    auto clip =
        std::static_pointer_cast<const AnimationClip>(LoadAnimationClipAsset(Data("clips/knight_run"), ctx));
    EXPECT_EQ(clip->name, "run");
    EXPECT_EQ(clip->wrap, WrapMode::Loop);
    EXPECT_EQ(clip->tracks.size(), 2u);
}

}  // namespace
}  // namespace qv::test
