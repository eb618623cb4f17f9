/*
 * Reads numbers, vectors, rotations, colours and event bindings from level JSON, and writes the
 * math types back as JSON. The readers check shape and range and report a bad value through
 * LoadContext::Fail, which throws, so nothing after a failed check runs. Vectors, quaternions and
 * the array forms of a colour share ReadFloats, which takes the allowed lengths and the wording of
 * the error. While a nested value is read, a PathScope keeps its key or index on the context's
 * path, so the error names the place. A binding is also used after loading: CollectWiring reports
 * its target and Invoke calls it.
 */
#include "engine/FieldTraits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonRead.h"

namespace qv {

void LoadContext::PushIndex(std::size_t index) {
    // Room for the brackets and the 20 digits of the largest 64-bit index; to_chars is given one
    // character less so that the closing bracket always fits.
    char text[24];
    text[0] = '[';
    char* end = std::to_chars(text + 1, text + sizeof text - 1, index).ptr;
    *end++ = ']';
    PushPath(std::string_view(text, static_cast<std::size_t>(end - text)), {});
}

namespace detail {

void FailType(LoadContext& ctx, const char* expected, const JsonValue& v) {
    // An excerpt, never a dump: the value may be megabytes long or thousands of levels deep.
    ctx.Fail(std::string("expected ") + expected + ", got " + JsonExcerpt(v));
    std::abort();  // Fail never returns
}

float ReadFloat(const JsonValue& v, LoadContext& ctx) {
    if (!v.IsNumber()) FailType(ctx, "a number", v);
    // The test below is written as a negated "<=" so that a NaN, for which every comparison is
    // false, is refused too.
    const double d = v.Double();
    // Casting a double beyond float's range is undefined; such a value is a typo, not a wish.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        FailType(ctx, "a number within the range of a float", v);
    return static_cast<float>(d);
}

long long ReadWhole(const JsonValue& v, long long lo, long long hi, LoadContext& ctx) {
    // The message is built only on failure: this runs for every int field of every object loaded.
    auto outOfRange = [&]() {
        const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        FailType(ctx, range.c_str(), v);
    };
    // Only the upper bound is tested here, which is enough as long as lo is not above 0 and hi is
    // not negative. The integer FieldTraits keep to this by passing the limits of their type.
    if (v.IsUnsigned()) {
        const auto u = v.Unsigned();
        if (u > static_cast<unsigned long long>(hi)) outOfRange();
        return static_cast<long long>(u);
    }
    long long n = 0;
    if (v.IsInteger()) {
        n = v.Signed();
    } else if (v.IsFloat()) {
        // The upper test is "< hi + 1" because the largest long long has no exact double: it
        // rounds to 2^63, and "<= hi" would let 2^63 through to an undefined cast. For hi = 127,
        // 127.0 passes while 128.0 fails here and 127.5 fails the trunc test.
        const double d = v.Double();
        // Compare in double before converting: out-of-range float-to-int casts are undefined.
        if (!(d >= static_cast<double>(lo) && d < static_cast<double>(hi) + 1.0) || d != std::trunc(d))
            outOfRange();
        n = static_cast<long long>(d);
    } else {
        FailType(ctx, "a whole number", v);
    }
    // Signed integers have not been compared with anything yet: -129 for an 8-bit field is stopped
    // here.
    if (n < lo || n > hi) outOfRange();
    return n;
}

std::string IndexSegment(size_t i) {
    std::string s(1, '[');
    s.append(std::to_string(i));
    s.push_back(']');
    return s;
}

// The result points into the descriptor's own name, so it must not be kept longer than the
// descriptor.
const char* ClassNameOr(const ClassDesc* desc, const char* fallback) {
    return desc ? desc->name.c_str() : fallback;
}

nlohmann::json FloatJson(float v) {
    // JSON has no notation for infinity or NaN, so these are written as null.
    if (!std::isfinite(v)) return nullptr;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // The text is copied into a string because to_chars writes no terminating zero and strtod
    // needs one.
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

nlohmann::json SharedShape(const char* name) {
    return {{"$ref", std::string("#/$defs/") + name}};
}

namespace {
// Writes only as many floats as the array holds. A caller that allows fewer than maxCount must
// fill `out` with defaults first, or the rest stays uninitialised.
void ReadFloats(const JsonValue& v, float* out, size_t minCount, size_t maxCount, const char* what,
                LoadContext& ctx) {
    if (!v.IsArray() || v.Size() < minCount || v.Size() > maxCount) FailType(ctx, what, v);
    for (size_t i = 0; i < v.Size(); ++i) {
        const JsonValue& item = v[i];
        const double d = item.Double();
        // The item's place joins the path only for an error, which ReadFloat then names.
        if (item.IsNumber() && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) {
            out[i] = static_cast<float>(d);
            continue;
        }
        PathScope scope(ctx, i);
        // Reached only by an item that failed the test above, so this call throws while the scope
        // still holds the index.
        out[i] = ReadFloat(item, ctx);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace
}  // namespace detail

std::optional<nlohmann::json> FieldTraits<Vec2>::Value(const Vec2& v) {
    // The brace list becomes a JSON array, since its elements are not pairs that start with a
    // string.
    return nlohmann::json{detail::FloatJson(v.x), detail::FloatJson(v.y)};
}

std::optional<nlohmann::json> FieldTraits<Vec3>::Value(const Vec3& v) {
    return nlohmann::json{detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z)};
}

std::optional<nlohmann::json> FieldTraits<Quat>::Value(const Quat& q) {
    return nlohmann::json{detail::FloatJson(q.x), detail::FloatJson(q.y), detail::FloatJson(q.z),
                          detail::FloatJson(q.w)};
}

std::optional<nlohmann::json> FieldTraits<Color>::Value(const Color& c) {
    return nlohmann::json{detail::FloatJson(c.r), detail::FloatJson(c.g), detail::FloatJson(c.b),
                          detail::FloatJson(c.a)};
}

void FieldTraits<Vec2>::Read(const JsonValue& v, Vec2& out, LoadContext& ctx) {
    float f[2];
    detail::ReadFloats(v, f, 2, 2, "[x, y]", ctx);
    out = {f[0], f[1]};
}

void FieldTraits<Vec3>::Read(const JsonValue& v, Vec3& out, LoadContext& ctx) {
    // The third value may be left out: [1, 2] gives z = 0.
    float f[3] = {0, 0, 0};
    detail::ReadFloats(v, f, 2, 3, "[x, y, z]", ctx);
    out = {f[0], f[1], f[2]};
}

void FieldTraits<Quat>::Read(const JsonValue& v, Quat& out, LoadContext& ctx) {
    if (v.IsObject()) {
        const JsonValue* euler = v.Find("euler");
        // The size test refuses extra keys beside "euler", which would otherwise be ignored
        // silently.
        if (v.Size() != 1 || !euler) ctx.Fail("a rotation object holds only \"euler\": [x, y, z]");
        PathScope scope(ctx, ".euler");
        float f[3];
        detail::ReadFloats(*euler, f, 3, 3, "[x, y, z] in degrees", ctx);
        out = Quat::Euler(f[0], f[1], f[2]);
        return;
    }
    float f[4];
    detail::ReadFloats(v, f, 4, 4, "a quaternion [x, y, z, w] or {\"euler\": [x, y, z]}", ctx);
    const Quat q{f[0], f[1], f[2], f[3]};
    // This is the squared length, so the limit of 1e-8 refuses lengths below about 0.0001. Longer
    // quaternions need not be of unit length, as the result is normalised.
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 < 1e-8f) ctx.Fail("a quaternion of length 0 is no rotation");
    out = q.Normalized();
}

void FieldTraits<Color>::Read(const JsonValue& v, Color& out, LoadContext& ctx) {
    if (v.IsText()) {
        const std::string_view s = v.Text();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            detail::FailType(ctx, "\"#RRGGBB\" or \"#RRGGBBAA\"", v);
        // Alpha starts opaque and stays so for the six-digit form.
        int bytes[4] = {0, 0, 0, 255};
        // Each step takes two digits after the '#'. For "#FF8000", i = 0 reads characters 1 and 2
        // and stores 15 * 16 + 15 = 255 in bytes[0], i = 2 gives 128, i = 4 gives 0, and i = 6
        // ends the loop because 7 < 7 is false.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = detail::HexDigit(s[i + 1]), lo = detail::HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) detail::FailType(ctx, "hexadecimal digits", v);
            bytes[i / 2] = hi * 16 + lo;
        }
        out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return;
    }
    if (v.IsObject()) {
        const JsonValue* bytes = v.Find("bytes");
        if (v.Size() != 1 || !bytes) ctx.Fail("a colour object holds only \"bytes\": [r, g, b, a]");
        PathScope scope(ctx, ".bytes");
        // The defaults are on the byte scale here, so a missing alpha of 255 becomes 1 after the
        // division; [255, 51, 0] gives 1, 0.2, 0, 1.
        float f[4] = {0, 0, 0, 255};
        detail::ReadFloats(*bytes, f, 3, 4, "[r, g, b, a] in 0..255", ctx);
        out = {f[0] / 255.0f, f[1] / 255.0f, f[2] / 255.0f, f[3] / 255.0f};
        return;
    }
    float f[4] = {0, 0, 0, 1};
    detail::ReadFloats(v, f, 3, 4, "[r, g, b, a] in 0..1", ctx);
    out = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<EventBinding>::Read(const JsonValue& v, EventBinding& out, LoadContext& ctx) {
    if (!v.IsObject()) detail::FailType(ctx, "a binding {\"target\": ..., \"method\": ...}", v);
    // Clears what the binding held before, so keys absent from the JSON do not keep old values.
    // The keys may come in any order.
    out = {};
    for (const JsonMember& m : v.Members()) {
        PathScope scope(ctx, ".", m.key);
        const JsonValue& val = m.value;
        if (m.key == "target") {
            if (val.IsObject() && val.Contains("component")) {
                out.targetComponent =
                    ctx.ResolveComponent(val, "component", [](const Component*) { return true; });
                // The owner is stored as well, so that CollectWiring can name the object along
                // with the component.
                if (Component* c = out.targetComponent.Get()) out.targetObject = &c->Owner();
            } else {
                out.targetObject = ctx.ResolveObject(val);
            }
        } else if (m.key == "method") {
            FieldTraits<std::string>::Read(val, out.method, ctx);
        } else if (m.key == "arg") {
            // Integers are tested before numbers in general, so 3 arrives as an int and 2.5 as a
            // float. A null leaves the argument at its default.
            if (val.IsBool())
                out.arg = Arg(val.Bool());
            else if (val.IsInteger())
                out.arg = Arg(static_cast<int>(val.Signed()));
            else if (val.IsNumber())
                out.arg = Arg(static_cast<float>(val.Double()));
            else if (val.IsText())
                out.arg = Arg(std::string(val.Text()));
            else if (val.IsObject() && val.Contains("component"))
                out.arg = Arg(ctx.ResolveComponent(val, "component", [](const Component*) { return true; }));
            else if (val.IsObject() && val.Contains("ref"))
                out.arg = Arg(ctx.ResolveObject(val));
            else if (!val.IsNull())
                detail::FailType(ctx, "a bool, number, text or reference", val);
        } else {
            ctx.Fail("unknown field \"" + std::string(m.key) + "\" (a binding has target, method, arg)");
        }
    }
    // Checked after the loop because "method" may be the last key; an empty text counts as
    // missing. A missing target is not refused here and shows up only in Invoke.
    if (out.method.empty()) ctx.Fail("a binding needs a \"method\"");
}

void FieldTraits<EventBinding>::CollectWiring(const EventBinding& b, const Component& holder,
                                              const std::string& field, std::vector<Wiring>& out) {
    (void)holder;
    Wiring w;
    // Either pointer is null when that target was not set or has been destroyed, so readers of the
    // list must expect null.
    w.object = b.targetObject.Get();
    w.component = b.targetComponent.Get();
    w.method = b.method;
    w.field = field;
    out.push_back(w);
}

void EventBinding::Invoke() const {
    // Asks WasSet, not Get, so that a destroyed component ends in an error. Testing the pointer
    // alone would fall through and send the message to the owner object that Read stored beside
    // it.
    if (targetComponent.WasSet()) {
        Component* c = targetComponent.Get();
        if (!c) throw Error("Binding " + method + ": its target component was destroyed");
        CallMethod(*c, method, arg);
        return;
    }
    SceneObject* o = targetObject.Get();
    if (!o)
        throw Error("Binding " + method + ": its target " +
                    std::string(targetObject.WasSet() ? "was destroyed" : "is not set"));
    o->GetEngine().SendMessage(*o, method, arg);
}

}  // namespace qv
