#pragma once
/// Animation clips: an immutable asset shared by every player that lists it. A clip holds
/// transform tracks for its player's object and descendants and events that call a method by
/// name at a clip time. Level data names a clip inline or by resource path (asset kind
/// "AnimationClip"; format in docs/level-data-clips.md).
#include <memory>
#include <string>
#include <vector>

#include "engine/Arg.h"
// FieldTraits.h needs the complete object and component types for its Arg constructors.
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"

namespace qv {

/// What a clip does when its time reaches its length.
enum class WrapMode {
    Once,   ///< fires its end events, keeps its last pose, stops and rewinds to 0
    Loop,   ///< wraps to 0 and fires its events again on every pass
    Clamp,  ///< holds its last pose and keeps playing
};

template <class V>
struct Key {
    float time = 0;  ///< seconds from the clip's start
    V value{};
};

/// The keys of one animated object. Keys are sorted by time; a channel without keys leaves
/// that part of the transform alone.
struct TransformTrack {
    std::string path;  ///< relative to the player's object: "" is the object, "Sword/Blade" a descendant
    std::vector<Key<Vec3>> position;  ///< local position
    std::vector<Key<Quat>> rotation;  ///< local rotation, interpolated by slerp
    std::vector<Key<Vec3>> scale;     ///< local scale

    /// Values at `time` (clamped to the first and last key), linear between keys.
    Vec3 SamplePosition(float time) const;
    Quat SampleRotation(float time) const;
    Vec3 SampleScale(float time) const;
};

/// A named message sent to the player's own object when the clip passes `time`.
struct ClipEvent {
    float time = 0;
    std::string method;
    Arg arg;  ///< none, bool, int, float or text
};

/// Most events one clip may hold. A hand-made clip has a handful; a million would cost hundreds of
/// megabytes and most of a frame's time to fire.
constexpr size_t kMaxClipEvents = 10000;

struct AnimationClip {
    std::string name;
    float length = 1;  ///< seconds, greater than 0
    WrapMode wrap = WrapMode::Once;
    std::vector<TransformTrack> tracks;
    std::vector<ClipEvent> events;  ///< sorted by time, each within [0, length]
};

template <>
struct EnumNames<WrapMode> {
    static constexpr std::pair<const char*, WrapMode> values[] = {
        {"once", WrapMode::Once}, {"loop", WrapMode::Loop}, {"clamp", WrapMode::Clamp}};
};

template <>
struct AssetKind<AnimationClip> {
    static constexpr const char* name = "AnimationClip";
};

/// Reads a clip description (an object); errors go through ctx.Fail with the JSON path.
std::shared_ptr<const AnimationClip> ReadAnimationClip(const JsonValue& value, LoadContext& ctx);

/// The "AnimationClip" loader: an inline object, or a resource path ("clips/knight_run" is
/// resources/clips/knight_run.json), loaded once per path for the process.
std::shared_ptr<const void> LoadAnimationClipAsset(const JsonValue& value, LoadContext& ctx);

}  // namespace qv
