// `quorvel schema`: the JSON Schema of the level format, made from the class registry. Every
// registered class is in it with its fields, and every shipped scene and template is valid
// under it (checked with the small validator below, which knows the keywords the schema uses);
// a wrong kind or an unknown field is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/ClassRegistry.h"
#include "tests/app/ProgramHarness.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

/// Draft 2020-12 for the keywords the game's schema uses: $ref (within the document), type,
/// enum, const, properties, additionalProperties, required, items, minItems, maxItems, minimum,
/// pattern, anyOf, allOf, if/then/else. Returns the first problem, empty when `v` is valid.
class MiniValidator {
  public:
    explicit MiniValidator(const json& root) : root_(root) {}

    // `at` is the path walked so far: CheckObject adds ".key" and the items loop adds "[i]", so a
    // bad key in the second object is reported as ".objects[1].postion: not allowed". A keyword
    // the schema leaves out is not tested, and the first problem found ends the walk, so an empty
    // string means that no test failed on the way.
    std::string Check(const json& v, const json& s, const std::string& at = "") const {
        if (s.contains("$ref")) {
            // Dropping the "#" leaves a JSON pointer: "#/$defs/component" is looked up as
            // "/$defs/component" from the root. A pointer that leads nowhere throws from at() and
            // fails the case. The keywords beside $ref are still checked afterwards, because a
            // valid target does not end the method.
            const std::string ref = s["$ref"];
            if (ref.rfind("#/", 0) != 0) return at + ": unknown $ref " + ref;
            if (std::string p = Check(v, root_.at(json::json_pointer(ref.substr(1))), at); !p.empty())
                return p;
        }
        if (s.contains("type") && !TypeFits(v, s["type"])) return at + ": not of type " + s["type"].dump();
        if (s.contains("enum") && std::find(s["enum"].begin(), s["enum"].end(), v) == s["enum"].end())
            return at + ": " + v.dump() + " is none of " + s["enum"].dump();
        if (s.contains("const") && v != s["const"]) return at + ": not " + s["const"].dump();
        // As in JSON Schema, minimum binds numbers and pattern binds strings; a value of another
        // kind passes both, and it is left to "type" to refuse it.
        if (s.contains("minimum") && v.is_number() && v.get<double>() < s["minimum"].get<double>())
            return at + ": below the minimum";
        // regex_search accepts a match anywhere in the string, so a pattern meant for the whole
        // text must carry its own ^ and $.
        if (s.contains("pattern") && v.is_string() &&
            !std::regex_search(v.get<std::string>(), std::regex(s["pattern"].get<std::string>())))
            return at + ": does not match " + s["pattern"].dump();
        if (v.is_object()) {
            if (std::string p = CheckObject(v, s, at); !p.empty()) return p;
        }
        if (v.is_array()) {
            if (s.contains("minItems") && v.size() < s["minItems"].get<size_t>())
                return at + ": too few items";
            if (s.contains("maxItems") && v.size() > s["maxItems"].get<size_t>())
                return at + ": too many items";
            if (s.contains("items")) {
                for (size_t i = 0; i < v.size(); ++i) {
                    const std::string p = Check(v[i], s["items"], at + "[" + std::to_string(i) + "]");
                    if (!p.empty()) return p;
                }
            }
        }
        // One fitting option is enough. The problems of the options that failed are dropped, so
        // the message says that nothing fitted but not why.
        if (s.contains("anyOf")) {
            bool any = false;
            for (const json& option : s["anyOf"]) any = any || Check(v, option, at).empty();
            if (!any) return at + ": fits none of anyOf";
        }
        for (const json& part : s.value("allOf", json::array())) {
            if (std::string p = Check(v, part, at); !p.empty()) return p;
        }
        // A value that fails "if" is not a problem by itself; the result just picks the branch.
        // When the schema lacks that branch the value passes. The direct return is right because
        // no keyword is tested after this one.
        if (s.contains("if")) {
            const char* branch = Check(v, s["if"], at).empty() ? "then" : "else";
            if (s.contains(branch)) return Check(v, s[branch], at);
        }
        return "";
    }

  private:
    // A list of types fits when one of them does. "integer" goes by value and not by how the
    // number was written, so 3 and 3.0 both fit and 3.5 does not.
    static bool TypeFits(const json& v, const json& type) {
        if (type.is_array())
            return std::any_of(type.begin(), type.end(), [&](const json& t) { return TypeFits(v, t); });
        const std::string t = type;
        if (t == "integer")
            return v.is_number_integer() ||
                   (v.is_number_float() && v.get<double>() == std::trunc(v.get<double>()));
        return (t == "object" && v.is_object()) || (t == "array" && v.is_array()) ||
               (t == "string" && v.is_string()) || (t == "number" && v.is_number()) ||
               (t == "boolean" && v.is_boolean()) || (t == "null" && v.is_null());
    }
    // Required keys are tested first, then the members. A key listed in `properties` is checked
    // against its own schema; the others fall to additionalProperties, which looks at the
    // `properties` of this same schema object and not at those reached through $ref or allOf.
    std::string CheckObject(const json& v, const json& s, const std::string& at) const {
        for (const json& key : s.value("required", json::array())) {
            if (!v.contains(key.get<std::string>())) return at + ": has no " + key.dump();
        }
        const json properties = s.value("properties", json::object());
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string where = at + "." + it.key();
            if (properties.contains(it.key())) {
                if (std::string p = Check(it.value(), properties[it.key()], where); !p.empty()) return p;
            } else if (s.contains("additionalProperties")) {
                const json& extra = s["additionalProperties"];
                // False refuses the extra key, an object is a schema its value must meet, and true
                // or an absent keyword lets it through.
                if (extra == false) return where + ": not allowed";
                if (extra.is_object()) {
                    if (std::string p = Check(it.value(), extra, where); !p.empty()) return p;
                }
            }
        }
        return "";
    }
    // A reference, not a copy: the schema must outlive the validator, and $ref is resolved against
    // it at every depth of the recursion.
    const json& root_;
};

class LevelSchema : public ProgramHarness {
  protected:
    // A failed ASSERT here makes googletest skip the test body, so no case goes on with an empty
    // schema.
    void SetUp() override {
        ProgramHarness::SetUp();
        ASSERT_EQ(Run({"schema"}), 0) << err_.str();
        schema = json::parse(out_.str());  // throws, failing the case, on anything but JSON
    }
    static json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return json::parse(in);
    }
    /// The shipped scenes and templates (the other resources are clips, sounds and settings).
    static std::vector<fs::path> LevelFiles() {
        const fs::path assets = fs::path(QUORVEL_SOURCE_DIR) / "assets";
        std::vector<fs::path> files;
        // Everything in scenes counts as a level whatever its extension, so a stray file there
        // fails to parse. Under resources, a template is told from other JSON by a top-level
        // "components" or "children".
        for (const auto& e : fs::directory_iterator(assets / "scenes")) files.push_back(e.path());
        for (const auto& e : fs::recursive_directory_iterator(assets / "resources")) {
            if (e.path().extension() != ".json") continue;
            const json data = ReadJson(e.path());
            if (data.contains("components") || data.contains("children")) files.push_back(e.path());
        }
        return files;
    }
    json schema;
};

TEST_F(LevelSchema, ListsEveryRegisteredClassWithItsFieldsKindsAndDefaults) {
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
    const json& defs = schema["$defs"];
    const json& placeable = defs["component"]["properties"]["type"]["enum"];
    // Guards the loop below, which would pass without testing anything on an empty registry.
    ASSERT_GT(ClassRegistry::Get().All().size(), 50u);
    for (const ClassDesc* c : ClassRegistry::Get().All()) {
        SCOPED_TRACE(c->name);
        ASSERT_TRUE(defs.contains("component." + c->name));
        // A class with a `create` must be offered as a component type exactly once, one without it
        // not at all. Counting instead of searching also catches a duplicate.
        EXPECT_EQ(std::count(placeable.begin(), placeable.end(), c->name), c->create ? 1 : 0);
        const json& properties = defs["component." + c->name]["properties"];
        // Inherited fields must stand in the class's own properties, so the walk goes up to the
        // class without a base. The ASSERT comes before the lookup because operator[] on a const
        // json needs the key to exist.
        for (const ClassDesc* d = c; d; d = d->base) {
            for (const FieldDesc& f : d->fields) {
                ASSERT_TRUE(properties.contains(f.name)) << f.name;
                EXPECT_FALSE(properties[f.name]["description"].get<std::string>().empty()) << f.name;
            }
        }
    }
    // Defaults are what a new component holds, as level data writes them.
    const json& mesh = defs["component.MeshRenderer"]["properties"];
    // json compares numbers by value, so 1 equals 1.0. The colour below must be the double 0.8; a
    // float widened to double, about 0.80000001, would not be equal.
    EXPECT_EQ(mesh["size"]["default"], json({1, 1, 1}));
    EXPECT_EQ(mesh["shape"]["default"], "box");
    EXPECT_EQ(mesh["material"]["default"]["color"], json({0.8, 0.8, 0.8, 1}));
    EXPECT_EQ(defs["component.Camera"]["properties"]["fieldOfView"]["default"], 40);
}

TEST_F(LevelSchema, EveryShippedSceneAndTemplateIsValidAndBrokenOnesAreNot) {
    const MiniValidator validator(schema);
    const std::vector<fs::path> files = LevelFiles();
    // With no files the validation loop would pass without checking a thing.
    ASSERT_GT(files.size(), 13u);
    for (const fs::path& file : files) EXPECT_EQ(validator.Check(ReadJson(file), schema), "") << file;

    json level = ReadJson(fs::path(QUORVEL_SOURCE_DIR) / "assets/scenes/level1.json");
    // Points into `level`, which has to stay alive and unchanged until the component is copied
    // into `scene`. If there are several cameras the last one is used.
    json* camera = nullptr;
    for (json& o : level["objects"]) {
        if (!o.contains("components")) continue;
        for (json& c : o["components"]) {
            if (c["type"] == "Camera") camera = &c;
        }
    }
    ASSERT_NE(camera, nullptr);
    // One fault per entry: text for a number, a misspelled field, a colour with five digits, a
    // misspelled class. Each is written into a fresh copy of the scene, so a refusal comes from
    // that fault alone.
    const std::pair<const char*, json> broken[] = {
        {"fieldOfView", "wide"}, {"fielOfView", 40}, {"skyTop", "#12345"}, {"type", "Camra"}};
    json scene = json::parse(R"({"objects": [{"name": "Eye", "components": []}]})");
    scene["objects"][0]["components"].push_back(*camera);
    // The unbroken scene has to pass first, or the refusals that follow would prove nothing.
    EXPECT_EQ(validator.Check(scene, schema), "");
    for (const auto& [key, value] : broken) {
        json copy = scene;
        copy["objects"][0]["components"][0][key] = value;
        EXPECT_NE(validator.Check(copy, schema), "") << key;
    }
    EXPECT_NE(validator.Check(json::parse(R"({"objects": [{"postion": [0, 1, 0]}]})"), schema), "");
    EXPECT_NE(
        validator.Check(json::parse(R"({"objects": [{"template": "Knight", "components": []}]})"), schema),
        "")
        << "a placed template adds no components";
    EXPECT_EQ(
        validator.Check(json::parse(R"({"objects": [{"template": "Knight", "ids": {"Sight": 3}}]})"), schema),
        "");
}

}  // namespace
}  // namespace qv::test
