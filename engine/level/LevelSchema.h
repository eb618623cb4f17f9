#pragma once
/// The level format as a JSON Schema (draft 2020-12), made from the class registry: a file is a
/// scene ({"objects": [...]}) or a template (one object); objects, placed templates and their
/// overrides as docs/level-data.md describes them; and for every registered class its fields,
/// each with its kind and, where the format can write it, the value a new component holds.
/// Editors use it for completion and early errors; `quorvel check` stays the authority (the
/// schema cannot see references, resource paths or the classes' own checks).
///
/// Shared shapes the fields name (`#/$defs/NAME`): vector2, vector3, rotation, colour, objectRef,
/// componentRef, asset, template, binding. Each class is `#/$defs/component.CLASS`.
#include <nlohmann/json.hpp>

namespace qv {

class ClassRegistry;

nlohmann::json LevelSchema(const ClassRegistry& registry);

}  // namespace qv
