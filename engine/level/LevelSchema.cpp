/*
 * Builds the JSON Schema of level files as one JSON value. LevelSchema fills a table of named
 * definitions: fixed shapes for field values, then objects and placements, then one shape per
 * registered class. Definitions point at each other by name, so the order in which they are added
 * does not matter and a node can hold further nodes. Component entries use the "type" value to
 * choose the class shape that applies.
 */
#include "engine/level/LevelSchema.h"

#include <memory>
#include <set>
#include <string>

#include "engine/ClassRegistry.h"

namespace qv {
namespace {
using nlohmann::json;

// Def("node") gives {"$ref": "#/$defs/node"}. Nothing checks the name, so it must match a key that
// ends up in the definitions table.
json Def(const std::string& name) {
    return {{"$ref", "#/$defs/" + name}};
}

json Numbers(int least, int most) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", least}, {"maxItems", most}};
}

// OnlyKey("euler", Numbers(3, 3)) accepts {"euler": [0, 90, 0]}, and refuses an empty object or a
// second key.
json OnlyKey(const char* key, json value) {
    return {{"type", "object"},
            {"properties", {{key, std::move(value)}}},
            {"required", {key}},
            {"additionalProperties", false}};
}

// Null is accepted beside the object form, since a reference field may be left unset.
json ObjectRefShape(bool component) {
    json properties = {{"ref", {{"type", "integer"}}}};
    if (component) properties["component"] = {{"type", "string"}};
    return {{"anyOf",
             {{{"type", "null"}},
              {{"type", "object"},
               {"properties", properties},
               {"required", {"ref"}},
               {"additionalProperties", false}}}}};
}

/// The shapes fields share, named by FieldTraits::Schema.
void AddShapes(json& defs) {
    defs["vector2"] = Numbers(2, 2);
    // Takes two or three numbers, so both [1, 2] and [1, 2, 3] pass.
    defs["vector3"] = Numbers(2, 3);
    defs["rotation"] = {{"anyOf", {Numbers(4, 4), OnlyKey("euler", Numbers(3, 3))}}};
    // Three or four numbers, the same under "bytes", or a hex string: "#ff8000" and "#ff8000cc"
    // match the pattern, while "#fff" does not.
    defs["colour"] = {{"anyOf",
                       {Numbers(3, 4),
                        OnlyKey("bytes", Numbers(3, 4)),
                        {{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}}}}};
    defs["objectRef"] = ObjectRefShape(false);
    defs["componentRef"] = ObjectRefShape(true);
    defs["asset"] = {{"type", {"null", "string", "object"}}};
    defs["template"] = {{"anyOf", {{{"type", "null"}}, {{"type", "string"}}, Def("node")}}};
    // Only "method" is required. An "arg" is a plain value or a component reference, and through
    // componentRef it may also be null.
    defs["binding"] = {
        {"type", "object"},
        {"properties",
         {{"target", Def("componentRef")},
          {"method", {{"type", "string"}}},
          {"arg", {{"anyOf", {{{"type", {"boolean", "number", "string"}}}, Def("componentRef")}}}}}},
        {"required", {"method"}},
        {"additionalProperties", false}};
}

/// The keys an object, a placement and an override share; `defaults` for a plain object.
json ObjectKeys(bool defaults) {
    json keys = {{"name", {{"type", "string"}}},    {"tag", {{"type", "string"}}},
                 {"active", {{"type", "boolean"}}}, {"position", Def("vector3")},
                 {"rotation", Def("rotation")},     {"scale", Def("vector3")}};
    if (defaults) {
        keys["name"]["default"] = "Object";
        keys["tag"]["default"] = "";
        keys["active"]["default"] = true;
        keys["position"]["default"] = {0, 0, 0};
        keys["rotation"]["default"] = {0, 0, 0, 1};
        keys["scale"]["default"] = {1, 1, 1};
    }
    return keys;
}

// Refuses every key that is not in `properties`, so a key new to the level format must be added to
// these tables or editors will mark it as an error.
json Closed(json properties) {
    return {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
}

void AddObjects(json& defs) {
    json object = ObjectKeys(true);
    object["id"] = {{"type", "integer"}, {"description", "unique in the file; what references point at"}};
    object["components"] = {{"type", "array"}, {"items", Def("component")}};
    object["children"] = {{"type", "array"}, {"items", Def("node")}};
    defs["object"] = Closed(object);

    json placement = ObjectKeys(false);
    placement["template"] = {{"type", "string"}, {"description", "the template's resource path"}};
    placement["id"] = {{"type", "integer"}};
    // Any key is allowed here, as long as its value is an integer.
    placement["ids"] = {{"type", "object"}, {"additionalProperties", {{"type", "integer"}}}};
    placement["overrides"] = {{"type", "array"}, {"items", Def("override")}};
    defs["placement"] = Closed(placement);
    defs["placement"]["required"] = {"template"};

    json override = ObjectKeys(false);
    override["path"] = {{"type", "string"}, {"description", "the child path; empty or absent: the root"}};
    override["components"] = {{"type", "array"}, {"items", Def("componentOverride")}};
    defs["override"] = Closed(override);

    // Having "template" is what makes a node a placement. The "if" also asks for an object,
    // because "required" alone holds for values that are not objects. Choosing one branch keeps
    // errors to the shape that was meant.
    defs["node"] = {{"if", {{"type", "object"}, {"required", {"template"}}}},
                    {"then", Def("placement")},
                    {"else", Def("object")}};
    defs["scene"] = Closed({{"objects", {{"type", "array"}, {"items", Def("node")}}}});
    defs["scene"]["required"] = {"objects"};
}

/// One class: its own fields first, then its bases' (a field a class redeclares is its own).
json ClassShape(const ClassDesc& c) {
    // A throwaway component, made only to read the default values from. A class without `create`
    // has none, so its fields get no defaults.
    std::unique_ptr<Component> fresh = c.create ? c.create() : nullptr;
    json properties = {{"type", {{"const", c.name}}}, {"enabled", {{"type", "boolean"}, {"default", true}}}};
    std::set<std::string> seen;
    for (const ClassDesc* d = &c; d; d = d->base) {
        for (const FieldDesc& f : d->fields) {
            // The walk goes from the class to its bases, so the first field of a name wins: if
            // both declare "speed", the base's entry is skipped.
            if (!seen.insert(f.name).second) continue;
            // Without a schema function the field becomes an empty object, which accepts any
            // value; the type name in its description is then the only hint.
            json field = f.schema ? f.schema() : json::object();
            if (!field.contains("description")) field["description"] = f.typeName;
            if (fresh && f.value) {
                // An empty optional means the value has no JSON form, and the default is left out.
                if (std::optional<json> v = f.value(*fresh)) field["default"] = std::move(*v);
            }
            properties[f.name] = std::move(field);
        }
    }
    json shape = Closed(std::move(properties));
    shape["required"] = {"type"};
    if (!c.create) shape["description"] = "a base class: overrides may name it, level data cannot add it";
    return shape;
}
}  // namespace

json LevelSchema(const ClassRegistry& registry) {
    json defs = json::object();
    AddShapes(defs);
    AddObjects(defs);
    json creatable = json::array(), all = json::array(), dispatch = json::array();
    for (const ClassDesc* c : registry.All()) {
        defs["component." + c->name] = ClassShape(*c);
        all.push_back(c->name);
        if (c->create) creatable.push_back(c->name);
        // One rule per class: if "type" is this name, the class shape applies. The "if" needs
        // "required" as well, since "properties" alone also holds when "type" is absent. A rule
        // whose "if" fails has no "else" and passes, so only the matching class has a say.
        dispatch.push_back(
            {{"if", {{"required", {"type"}}, {"properties", {{"type", {{"const", c->name}}}}}}},
             {"then", Def("component." + c->name)}});
    }
    // Both component shapes share the same rules and differ only in the names they allow. The list
    // of names is needed because an unknown type would pass every rule. `dispatch` is captured by
    // reference and must be complete before the first call.
    const auto component = [&dispatch](json types) {
        return json{{"type", "object"},
                    {"required", {"type"}},
                    {"properties", {{"type", {{"enum", std::move(types)}}}}},
                    {"allOf", dispatch}};
    };
    defs["component"] = component(creatable);
    defs["componentOverride"] = component(all);
    // A root with "objects" is checked as a scene and anything else as a node, so a template
    // file's root may itself be a placement.
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "Quorvel scene or template"},
            {"description",
             "A scene file ({\"objects\": [...]}) or a template file (one object). Made by `quorvel "
             "schema`; `quorvel check` is the authority."},
            {"if", {{"type", "object"}, {"required", {"objects"}}}},
            {"then", Def("scene")},
            {"else", Def("node")},
            {"$defs", defs}};
}

}  // namespace qv
