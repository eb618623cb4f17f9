#pragma once
/// Shared plumbing of the anim area's asset kinds: a field value is either an inline object or
/// a resource path to a JSON file of the same shape, loaded once per path for the process.
#include <memory>
#include <string>

// FieldTraits.h needs the complete object and component types for its Arg constructors.
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/SceneObject.h"

namespace qv {

using ReadAsset = std::shared_ptr<const void> (*)(const JsonValue& value, LoadContext& ctx);

/// An object is read in place (errors carry the level file's JSON path); a text is a resource
/// path without extension whose `.json` file is parsed and read once, cached by kind and path.
/// An error inside such a file names the file and the JSON path within it, through ctx.Fail.
std::shared_ptr<const void> LoadInlineOrFile(const char* kind, const JsonValue& value, LoadContext& ctx,
                                             ReadAsset read);

/// Drops every cached asset file (tools that reload assets; tests).
void ClearAssetFileCache();

}  // namespace qv
