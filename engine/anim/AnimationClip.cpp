/*
 * Reads animation clips from JSON and samples their tracks. LoadAnimationClipAsset leads to
 * ReadAnimationClip, which builds a clip through ReadTrack, ReadKeys and ReadEvent and hands it
 * out as const. The readers refuse keys that go back in time and sort the events, and the sampling
 * side counts on ordered keys: Sample finds its place by binary search through KeyBefore.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <climits>

#include "engine/AssetFile.h"

namespace qv {
namespace {

// Index of the last key at or before `time`; callers handle the ends.
template <class V>
size_t KeyBefore(const std::vector<Key<V>>& keys, float time) {
    // upper_bound finds the first key after time, so keys at 0, 1, 1, 2 and time 1 give 3 - 1 = 2,
    // the later of the two equal keys. The caller must pass a time at or after the first key, or
    // the subtraction would wrap below 0.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key<V>& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

// Outside the keys the first or last value holds. Both end tests must come before KeyBefore, since
// they are what makes keys i and i + 1 exist.
template <class V, class Mix>
V Sample(const std::vector<Key<V>>& keys, float time, V fallback, Mix mix) {
    if (keys.empty()) return fallback;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const size_t i = KeyBefore(keys, time);
    const Key<V>& a = keys[i];
    const Key<V>& b = keys[i + 1];
    const float span = b.time - a.time;
    // Keys at 1 and 3 and time 1.5 mix at 0.5 / 2 = 0.25.
    return span > 0 ? mix(a.value, b.value, (time - a.time) / span) : b.value;
}

template <class V>
void ReadKeys(const JsonValue& v, std::vector<Key<V>>& out, LoadContext& ctx) {
    if (!v.IsArray()) detail::FailType(ctx, "an array of [time, value] keys", v);
    out.clear();
    for (size_t i = 0; i < v.Size(); ++i) {
        PathScope scope(ctx, i);
        const auto& k = v[i];
        if (!k.IsArray() || k.Size() != 2) detail::FailType(ctx, "a key [time, value]", k);
        Key<V> key;
        {
            // The scope ends with this block, so a bad value is reported at [1] and not beneath
            // [0].
            PathScope t(ctx, "[0]");
            key.time = detail::ReadFloat(k[0], ctx);
            // KeyBefore's binary search needs sorted times. Equal times pass, which gives a sudden
            // change of value.
            if (!out.empty() && key.time < out.back().time) ctx.Fail("key times must not decrease");
        }
        PathScope val(ctx, "[1]");
        FieldTraits<V>::Read(k[1], key.value, ctx);
        out.push_back(key);
    }
}

// Fields left out keep their defaults: without a path the track moves the player's own object, and
// WritePose leaves a channel without keys alone.
TransformTrack ReadTrack(const JsonValue& v, LoadContext& ctx) {
    if (!v.IsObject()) detail::FailType(ctx, "a track object", v);
    TransformTrack track;
    for (const JsonMember& m : v.Members()) {
        PathScope scope(ctx, ".", m.key);
        if (m.key == "path")
            FieldTraits<std::string>::Read(m.value, track.path, ctx);
        else if (m.key == "position")
            ReadKeys(m.value, track.position, ctx);
        else if (m.key == "rotation")
            ReadKeys(m.value, track.rotation, ctx);
        else if (m.key == "scale")
            ReadKeys(m.value, track.scale, ctx);
        else
            ctx.Fail("unknown field \"" + std::string(m.key) +
                     "\" (a track has path, position, rotation, scale)");
    }
    return track;
}

ClipEvent ReadEvent(const JsonValue& v, LoadContext& ctx) {
    if (!v.IsObject()) detail::FailType(ctx, "an event {\"time\": ..., \"method\": ...}", v);
    ClipEvent e;
    // 0 is a valid time, so the value alone cannot tell whether the field was there.
    bool hasTime = false;
    for (const JsonMember& m : v.Members()) {
        PathScope scope(ctx, ".", m.key);
        const auto& val = m.value;
        if (m.key == "time") {
            e.time = detail::ReadFloat(val, ctx);
            hasTime = true;
        } else if (m.key == "method") {
            FieldTraits<std::string>::Read(val, e.method, ctx);
        } else if (m.key == "arg") {
            // Integer is tested before number, so 3 arrives as an int and 2.5 as a float. A null
            // leaves arg as it was, the same as no arg at all.
            if (val.IsBool())
                e.arg = Arg(val.Bool());
            else if (val.IsInteger())
                e.arg = Arg(static_cast<int>(detail::ReadWhole(val, INT_MIN, INT_MAX, ctx)));
            else if (val.IsNumber())
                e.arg = Arg(detail::ReadFloat(val, ctx));
            else if (val.IsText())
                e.arg = Arg(std::string(val.Text()));
            else if (!val.IsNull())
                detail::FailType(ctx, "a bool, number or text", val);
        } else {
            ctx.Fail("unknown field \"" + std::string(m.key) + "\" (an event has time, method, arg)");
        }
    }
    if (!hasTime) ctx.Fail("an event needs a \"time\"");
    if (e.method.empty()) ctx.Fail("an event needs a \"method\"");
    return e;
}

}  // namespace

Vec3 TransformTrack::SamplePosition(float time) const {
    return Sample(position, time, Vec3{}, [](Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); });
}
Quat TransformTrack::SampleRotation(float time) const {
    return Sample(rotation, time, Quat{}, [](Quat a, Quat b, float t) { return Slerp(a, b, t); });
}
// A track without scale keys samples as 1, since 0 would collapse the object.
Vec3 TransformTrack::SampleScale(float time) const {
    return Sample(scale, time, Vec3::One(), [](Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); });
}

std::shared_ptr<const AnimationClip> ReadAnimationClip(const JsonValue& v, LoadContext& ctx) {
    if (!v.IsObject()) detail::FailType(ctx, "a clip object", v);
    auto clip = std::make_shared<AnimationClip>();
    bool hasLength = false;
    const JsonValue* events = nullptr;
    for (const JsonMember& m : v.Members()) {
        PathScope scope(ctx, ".", m.key);
        const auto& val = m.value;
        if (m.key == "name") {
            FieldTraits<std::string>::Read(val, clip->name, ctx);
        } else if (m.key == "length") {
            clip->length = detail::ReadFloat(val, ctx);
            // Written as a negation so that NaN fails too.
            if (!(clip->length > 0)) ctx.Fail("a clip's length must be greater than 0");
            hasLength = true;
        } else if (m.key == "wrap") {
            FieldTraits<WrapMode>::Read(val, clip->wrap, ctx);
        } else if (m.key == "tracks") {
            if (!val.IsArray()) detail::FailType(ctx, "an array of tracks", val);
            for (size_t i = 0; i < val.Size(); ++i) {
                PathScope at(ctx, i);
                clip->tracks.push_back(ReadTrack(val[i], ctx));
            }
        } else if (m.key == "events") {
            events = &val;  // read once the length is known, whatever the key order
        } else {
            ctx.Fail("unknown field \"" + std::string(m.key) +
                     "\" (a clip has name, length, wrap, tracks, events)");
        }
    }
    if (clip->name.empty()) ctx.Fail("a clip needs a \"name\"");
    if (!hasLength) ctx.Fail("a clip needs a \"length\"");
    if (events) {
        PathScope scope(ctx, ".events");
        if (!events->IsArray()) detail::FailType(ctx, "an array of events", *events);
        if (events->Size() > kMaxClipEvents) {
            ctx.Fail("a clip holds at most " + std::to_string(kMaxClipEvents) + " events (this one has " +
                     std::to_string(events->Size()) + ")");
        }
        for (size_t i = 0; i < events->Size(); ++i) {
            // The path uses the index in the file, which holds because sorting comes after the
            // loop.
            PathScope at(ctx, i);
            ClipEvent e = ReadEvent((*events)[i], ctx);
            // An event outside the clip would never fire: that is a data mistake, not a choice.
            if (e.time < 0 || e.time > clip->length) {
                PathScope t(ctx, ".time");
                ctx.Fail("an event's time must lie within the clip (0 to " + std::to_string(clip->length) +
                         ")");
            }
            clip->events.push_back(std::move(e));
        }
        // FireEvents sends a clip's events in this order. The stable sort keeps events of equal
        // time in file order, so the data decides which comes first.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    return clip;
}

std::shared_ptr<const void> LoadAnimationClipAsset(const JsonValue& value, LoadContext& ctx) {
    return LoadInlineOrFile("AnimationClip", value, ctx, [](const JsonValue& v, LoadContext& c) {
        // The cast only hides the type; ownership stays shared with the clip.
        return std::static_pointer_cast<const void>(ReadAnimationClip(v, c));
    });
}

}  // namespace qv
