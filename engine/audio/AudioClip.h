#pragma once
/// Audio clips: an immutable asset (asset kind "AudioClip"). The logical timeline needs only the
/// length; the desktop front end plays `file`. Level data gives a resource path to a small JSON
/// descriptor ("sounds/step" is resources/sounds/step.json) or the same object inline:
///   { "length": 0.4, "file": "sounds/step.wav" }
#include <memory>
#include <string>

// FieldTraits.h needs the complete object and component types for its Arg constructors.
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/SceneObject.h"

namespace qv {

struct AudioClip {
    std::string name;  ///< optional, for logs and tools
    float length = 0;  ///< seconds, greater than 0
    std::string file;  ///< sound file under the resources folder (a checked resource path); the
                       ///< desktop's mixer finds it through Resources::Locate
};

template <>
struct AssetKind<AudioClip> {
    static constexpr const char* name = "AudioClip";
};

/// Reads a descriptor object; errors go through ctx.Fail with the JSON path.
std::shared_ptr<const AudioClip> ReadAudioClip(const JsonValue& value, LoadContext& ctx);
/// The "AudioClip" loader: inline object or resource path, loaded once per path.
std::shared_ptr<const void> LoadAudioClipAsset(const JsonValue& value, LoadContext& ctx);

}  // namespace qv
