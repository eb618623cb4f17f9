// Level data as a hostile or careless user writes it: every shape ends in one printable line that
// names the file (and the place), builds nothing, and costs neither the stack nor the memory.
#include <unistd.h>

#include <map>

#include "engine/level/SceneBuilder.h"
#include "tests/engine/level/LevelFixture.h"

namespace qv::test {
namespace {

// Builds malformed, oversized and linked asset files, loads each as the level and checks the text
// of the error. Shapes() makes the table, with Deep() for nested arrays (Deep(2) is "[[]]") and
// TemplateChain() for templates that place each other. The one test walks the table, and the order
// within a pass matters: old files go first, then the new ones are written, grown or linked, then
// the module is installed again, and only then is the level loaded.
std::string Deep(size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Templates T0 ... T{n-1}: each places the next `fanOut` times; the last is one object.
std::map<std::string, std::string> TemplateChain(int n, int fanOut) {
    // TemplateChain(3, 2) gives T0 with two T1, each T1 with two T2, and T2 with no children: 1 +
    // 2 + 4 = 7 objects once placed.
    std::map<std::string, std::string> files;
    for (int i = 0; i < n; ++i) {
        std::string children;
        // The test of i + 1 < n stands in the inner loop, so the last template still gets its
        // file, with an empty list of children.
        for (int k = 0; i + 1 < n && k < fanOut; ++k)
            children += std::string(k ? ", " : "") + R"({"template": "T)" + std::to_string(i + 1) + "\"}";
        files["resources/T" + std::to_string(i) + ".json"] =
            R"({"name": "T)" + std::to_string(i) + R"(", "children": [)" + children + "]}";
    }
    return files;
}

// All but `what` have defaults, so an entry names only what it uses. Designated initializers must
// follow the order of declaration, so a new member's place here decides its place in the entries.
struct Shape {
    const char* what;
    // Left empty, no scene file is written, which leaves the path free for a link.
    std::string scene = {};
    std::map<std::string, std::string> files = {};  // other files of the asset folder
    std::vector<std::string> expected = {};         // each is in the error line
    // 0 leaves the file at the size it was written.
    std::uintmax_t sparseSceneBytes = 0;            // the scene file is grown to this size, sparse
    std::map<std::string, std::string> links = {};  // asset file -> where it points
};

std::vector<Shape> Shapes() {
    // 100000 levels lie far beyond the limit of 2000 in the message, so these shapes fail while
    // the JSON is read, whatever key the value stands under.
    const std::string d = Deep(100000);
    const char* tooDeep = "arrays and objects nest deeper than 2000 levels";
    // Two pairs of numbers pick the limit that is hit. Deep(1900) stays under 2000, so it parses
    // and fails later, as an id. TemplateChain(26, 2) is only 26 deep but would make 2^26 - 1 =
    // 67108863 objects, past the million; TemplateChain(70, 1) makes just 70 objects but is deeper
    // than 64.
    std::vector<Shape> shapes = {
        {.what = "an object entry",
         .scene = R"({"objects": [)" + d + "]}",
         .expected = {"level.json: invalid JSON at line 1", tooDeep}},
        {.what = "an id",
         .scene = R"({"objects": [{"id": )" + d + "}]}",
         .expected = {"level.json: invalid JSON", tooDeep}},
        {.what = "a name",
         .scene = R"({"objects": [{"name": )" + d + "}]}",
         .expected = {"level.json: invalid JSON", tooDeep}},
        {.what = "a template", .scene = R"({"objects": [{"template": )" + d + "}]}", .expected = {tooDeep}},
        {.what = "a field",
         .scene = R"({"objects": [{"components": [{"type": "Probe", "value": )" + d + "}]}]}",
         .expected = {tooDeep}},
        {.what = "a reference",
         .scene = R"({"objects": [{"components": [{"type": "Probe", "buddy": {"ref": )" + d + "}}]}]}",
         .expected = {tooDeep}},
        {.what = "a template file",
         .scene = R"({"objects": [{"template": "Deep"}]})",
         .files = {{"resources/Deep.json", R"({"name": "Deep", "children": )" + d + "}"}},
         .expected = {"Deep.json: invalid JSON at line 1", tooDeep}},
        // Within the nesting limit, but far too deep and long to print: an excerpt, not a dump.
        {.what = "a deep value for an id",
         .scene = R"({"objects": [{"id": )" + Deep(1900) + "}]}",
         .expected = {"objects[0].id: expected a whole number id, got [[[[", "..."}},
        {.what = "a long value for a field",
         .scene = R"({"objects": [{"components": [{"type": "Probe", "value": ")" + std::string(100000, 'x') +
                  "\"}]}]}",
         .expected = {"objects[0].components[0].value: expected", "got \"xxxx", "..."}},
        {.what = "a number beyond a double",
         .scene = R"({"objects": [{"id": 1e400}]})",
         .expected = {"level.json: invalid JSON at line 1, column 21: number overflow parsing '1e400'"}},
        {.what = "a control byte in a key",
         .scene = "{\"objects\": [{\"na\\u001bme\": 1}]}",
         .expected = {"unknown key \"na\\x1bme\""}},
        {.what = "invalid UTF-8",
         .scene = "{\"objects\": [{\"name\": \"\xff\x1b[2J\"}]}",
         .expected = {"invalid JSON at line 1", "\\xff"}},
        {.what = "a huge sparse file",
         .scene = R"({"objects": []})",
         .expected = {"level.json: too large for a scene file (1 GiB; at most 64 MiB)"},
         .sparseSceneBytes = std::uintmax_t{1} << 30},
        {.what = "templates that multiply",
         .scene = R"({"objects": [{"template": "T0"}]})",
         .files = TemplateChain(26, 2),
         .expected =
             {"objects[0]: this load would create more than 1000000 objects",
              "(templates: T0 > T1 > T2 > T3 > T4 > T5 > T6 > T7 > T8 > T9 > T10 > T11 > T12 > T13 > T14 > "
              "T15 > T16 > T17 > T18 > T19 > T20 > T21 > T22 > T23 > T24 > T25)"}},
        {.what = "a chain of templates too long",
         .scene = R"({"objects": [{"template": "T0"}]})",
         .files = TemplateChain(70, 1),
         .expected = {"templates place templates more than 64 deep (T0 > T1 > "}},
        {.what = "a template linked out of the assets",
         .scene = R"({"objects": [{"template": "Leak"}]})",
         .expected = {"Resource refused: Leak leads outside the assets folders"},
         .links = {{"resources/Leak.json", "/etc/passwd"}}},
        {.what = "a scene linked out of the assets",
         .expected = {"Resource refused: scenes/level.json leads outside the assets folders"},
         .links = {{"scenes/level.json", "/etc/passwd"}}},
    };
    return shapes;
}

class HostileLevelData : public LevelTest {};

TEST_F(HostileLevelData, EveryShapeIsOnePrintableLineNamingTheFileAndNothingIsBuilt) {
    Scenes(R"(["level"])");
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.what);
        // Files of the shape before must not satisfy a lookup in this one. Both calls accept a
        // path that does not exist, and they remove a symlink itself, not the file it points to.
        std::filesystem::remove_all(dir_ / "resources");
        std::filesystem::remove(dir_ / "scenes" / "level.json");
        for (const auto& [rel, text] : shape.files) Write(rel, text);
        // create_symlink fails when its path is taken, so a shape that links the scene leaves
        // `scene` empty.
        if (!shape.scene.empty()) Write("scenes/level.json", shape.scene);
        if (shape.sparseSceneBytes) {
            // truncate() needs the file just written and grows it with a hole, so 1 GiB takes
            // hardly any disk space. The size alone must be enough for the refusal.
            ASSERT_EQ(::truncate((dir_ / "scenes/level.json").c_str(), shape.sparseSceneBytes), 0);
        }
        for (const auto& [rel, target] : shape.links) {
            // The resources folder was removed above, so the parent of a link may have to be made
            // again.
            std::filesystem::create_directories((dir_ / rel).parent_path());
            std::filesystem::create_symlink(target, dir_ / rel);
        }
        InstallLevelModule();  // forgets the scenes and templates read before
        // Stays empty if the load does not throw, and then each expected part is missed and
        // reported.
        std::string error;
        try {
            E().LoadNow({0, ""});
        } catch (const Error& e) {
            error = e.what();
        }
        for (const std::string& part : shape.expected)
            EXPECT_NE(error.find(part), std::string::npos) << error.substr(0, 400);
        // The inputs run to 200000 characters, so this bound holds only if values are quoted as
        // excerpts.
        EXPECT_LT(error.size(), 1000u);
        // Unsigned, because a byte such as 0xff would be negative in a signed char and fail the
        // comparison. The bound of 0x20 also rules out line breaks, which keeps the error on one
        // line.
        for (unsigned char c : error) EXPECT_GE(c, 0x20) << "a raw control byte in: " << error.substr(0, 400);
        EXPECT_EQ(error.find("passwd"), std::string::npos) << "nothing of the linked file is echoed";
        EXPECT_EQ(error.find("root:"), std::string::npos);
        // Also means that the next shape starts from an engine without objects.
        EXPECT_TRUE(E().Roots().empty());
    }
}

}  // namespace
}  // namespace qv::test
