#pragma once
/// How level data (JSON) fills a field of each C++ type. The level loader implements
/// LoadContext (references, assets, templates, error paths); FieldTraits<T> reads one value.
/// Supported: bool, integers, float, double, text, Vec2, Vec3, Quat ([x,y,z,w] or
/// {"euler":[x,y,z]}), Color ([r,g,b,a] in 0..1, {"bytes":[r,g,b,a]} or "#RRGGBB[AA]"),
/// enums by name (EnumNames<E>), std::vector<T>, Ref<SceneObject>, Ref<C> for components,
/// assets (std::shared_ptr<const A> with AssetKind<A>), templates (TemplateRef), structs
/// (StructFields<S>) and event bindings.
///
/// For `quorvel schema` each also says what it accepts as a JSON Schema fragment (Schema(); the
/// shared shapes are `#/$defs/NAME` of engine/level/LevelSchema.h) and writes a value as level
/// data (Value(); none where the format has no way to write it, as for a set reference).
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Arg.h"
#include "engine/ClassOf.h"
#include "engine/Component.h"
#include "engine/JsonDocument.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace qv {

class SceneObject;
class Component;
class Template;
struct ClassDesc;
struct Wiring;
using TemplateRef = std::shared_ptr<const Template>;

/// Implemented by the level loader while it fills one file's objects.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// {"ref": id} in this file (or null) -> the object, nullptr for null.
    virtual SceneObject* ResolveObject(const JsonValue& ref) = 0;
    /// {"ref": id, "component": "Type"} (the type may be left out when the field's type says
    /// it) -> the first component on that object that `accepts`; nullptr for null.
    virtual Component* ResolveComponent(const JsonValue& ref, const char* fieldType,
                                        bool (*accepts)(const Component*)) = 0;
    /// A resource path ("Knight") or an inline template object -> the template.
    virtual TemplateRef ResolveTemplate(const JsonValue& value) = 0;
    /// An asset path (or inline description) of the given kind -> the loaded asset.
    virtual std::shared_ptr<const void> ResolveAsset(const std::string& kind, const JsonValue& value) = 0;
    /// Throws qv::Error naming the file, the current JSON path and `cause`.
    [[noreturn]] virtual void Fail(const std::string& cause) = 0;
    /// A JSON path segment ("[3]", ".gravity") for error messages, given in two parts that are
    /// joined (".", "gravity"), so a key needs no text of its own. The texts must outlive the
    /// segment: a context may keep the views and join them only for an error.
    virtual void PushPath(std::string_view segment, std::string_view more) = 0;
    /// The segment "[index]"; by default formatted and pushed as a text.
    virtual void PushIndex(std::size_t index);
    virtual void PopPath() = 0;
};

class PathScope {
  public:
    PathScope(LoadContext& ctx, std::string_view segment, std::string_view more = {}) : ctx_(ctx) {
        ctx_.PushPath(segment, more);
    }
    /// The segment "[index]".
    PathScope(LoadContext& ctx, std::size_t index) : ctx_(ctx) { ctx_.PushIndex(index); }
    ~PathScope() { ctx_.PopPath(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

  private:
    LoadContext& ctx_;
};

/// Specialise with `static constexpr std::pair<const char*, E> values[] = {...};`.
template <class E>
struct EnumNames;

/// Specialise with `static constexpr const char* name = "AudioClip";` for an asset type.
template <class A>
struct AssetKind;

template <class S>
class StructInfo;
/// Specialise with `static void Describe(StructInfo<S>& s) { s.Field("x", &S::x); }`.
template <class S>
struct StructFields;

template <class T, class = void>
struct FieldTraits;

namespace detail {
[[noreturn]] void FailType(LoadContext& ctx, const char* expected, const JsonValue& v);
float ReadFloat(const JsonValue& v, LoadContext& ctx);
/// A whole number (an integral float such as 3.0 counts) within [lo, hi], or a load error.
long long ReadWhole(const JsonValue& v, long long lo, long long hi, LoadContext& ctx);
const char* ClassNameOr(const ClassDesc* desc, const char* fallback);
/// A float as the shortest decimal that reads back as the same float (0.3f is 0.3, not
/// 0.30000001192092896).
nlohmann::json FloatJson(float v);
/// {"$ref": "#/$defs/NAME"}.
nlohmann::json SharedShape(const char* name);
/// "[i]" for error paths.
std::string IndexSegment(size_t i);
}  // namespace detail

template <class T>
struct FieldTraitsBase {
    static constexpr bool kHasWiring = false;
};

template <>
struct FieldTraits<bool> : FieldTraitsBase<bool> {
    static const char* Name() { return "bool"; }
    static nlohmann::json Schema() { return {{"type", "boolean"}}; }
    static std::optional<nlohmann::json> Value(bool v) { return v; }
    static void Read(const JsonValue& v, bool& out, LoadContext& ctx) {
        if (!v.IsBool()) detail::FailType(ctx, "true or false", v);
        out = v.Bool();
    }
};

template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
    : FieldTraitsBase<I> {
    static const char* Name() { return "int"; }
    static nlohmann::json Schema() {
        nlohmann::json s{{"type", "integer"}};
        if constexpr (std::is_unsigned_v<I>) s["minimum"] = 0;
        return s;
    }
    static std::optional<nlohmann::json> Value(I v) { return v; }
    static void Read(const JsonValue& v, I& out, LoadContext& ctx) {
        using Limits = std::numeric_limits<I>;
        // Wider than the field would wrap silently; the level author gets the range instead.
        static_assert(sizeof(I) <= sizeof(long long));
        const long long lo = static_cast<long long>(Limits::min());
        const long long hi = std::is_unsigned_v<I> && sizeof(I) == sizeof(long long)
                                 ? std::numeric_limits<long long>::max()
                                 : static_cast<long long>(Limits::max());
        out = static_cast<I>(detail::ReadWhole(v, lo, hi, ctx));
    }
};

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> : FieldTraitsBase<F> {
    static const char* Name() { return "float"; }
    static nlohmann::json Schema() { return {{"type", "number"}}; }
    static std::optional<nlohmann::json> Value(F v) { return detail::FloatJson(static_cast<float>(v)); }
    static void Read(const JsonValue& v, F& out, LoadContext& ctx) {
        out = static_cast<F>(detail::ReadFloat(v, ctx));
    }
};

template <>
struct FieldTraits<std::string> : FieldTraitsBase<std::string> {
    static const char* Name() { return "text"; }
    static nlohmann::json Schema() { return {{"type", "string"}}; }
    static std::optional<nlohmann::json> Value(const std::string& v) { return v; }
    static void Read(const JsonValue& v, std::string& out, LoadContext& ctx) {
        if (!v.IsText()) detail::FailType(ctx, "a text", v);
        out = v.Text();
    }
};

template <>
struct FieldTraits<Vec2> : FieldTraitsBase<Vec2> {
    static const char* Name() { return "vector2"; }
    static void Read(const JsonValue& v, Vec2& out, LoadContext& ctx);
    static nlohmann::json Schema() { return detail::SharedShape("vector2"); }
    static std::optional<nlohmann::json> Value(const Vec2& v);
};
template <>
struct FieldTraits<Vec3> : FieldTraitsBase<Vec3> {
    static const char* Name() { return "vector3"; }
    static void Read(const JsonValue& v, Vec3& out, LoadContext& ctx);
    static nlohmann::json Schema() { return detail::SharedShape("vector3"); }
    static std::optional<nlohmann::json> Value(const Vec3& v);
};
template <>
struct FieldTraits<Quat> : FieldTraitsBase<Quat> {
    static const char* Name() { return "rotation"; }
    static void Read(const JsonValue& v, Quat& out, LoadContext& ctx);
    static nlohmann::json Schema() { return detail::SharedShape("rotation"); }
    static std::optional<nlohmann::json> Value(const Quat& v);
};
template <>
struct FieldTraits<Color> : FieldTraitsBase<Color> {
    static const char* Name() { return "colour"; }
    static void Read(const JsonValue& v, Color& out, LoadContext& ctx);
    static nlohmann::json Schema() { return detail::SharedShape("colour"); }
    static std::optional<nlohmann::json> Value(const Color& v);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : FieldTraitsBase<E> {
    static const char* Name() { return "enum"; }
    static nlohmann::json Schema() {
        nlohmann::json names = nlohmann::json::array();
        for (const auto& entry : EnumNames<E>::values) names.push_back(entry.first);
        return {{"enum", names}};
    }
    static std::optional<nlohmann::json> Value(E v) {
        for (const auto& [name, value] : EnumNames<E>::values) {
            if (value == v) return name;
        }
        return std::nullopt;
    }
    static void Read(const JsonValue& v, E& out, LoadContext& ctx) {
        if (!v.IsText()) detail::FailType(ctx, "an enum name", v);
        const std::string_view s = v.Text();
        for (const auto& [name, value] : EnumNames<E>::values) {
            if (s == name) {
                out = value;
                return;
            }
        }
        std::string known;
        for (const auto& entry : EnumNames<E>::values)
            known += (known.empty() ? "" : ", ") + std::string(entry.first);
        ctx.Fail("unknown value \"" + std::string(s) + "\" (one of: " + known + ")");
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr bool kHasWiring = FieldTraits<T>::kHasWiring;
    static const char* Name() {
        static const std::string name = std::string("list of ") + FieldTraits<T>::Name();
        return name.c_str();
    }
    static nlohmann::json Schema() { return {{"type", "array"}, {"items", FieldTraits<T>::Schema()}}; }
    static std::optional<nlohmann::json> Value(const std::vector<T>& values) {
        nlohmann::json out = nlohmann::json::array();
        for (const T& v : values) {
            std::optional<nlohmann::json> one = FieldTraits<T>::Value(v);
            if (!one) return std::nullopt;
            out.push_back(std::move(*one));
        }
        return out;
    }
    static void Read(const JsonValue& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.IsArray()) detail::FailType(ctx, "an array", v);
        out.clear();
        out.resize(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) {
            PathScope scope(ctx, i);
            FieldTraits<T>::Read(v[i], out[i], ctx);
        }
    }
    template <class Holder>
    static void CollectWiring(const std::vector<T>& values, const Holder& holder, const std::string& field,
                              std::vector<Wiring>& out) {
        for (size_t i = 0; i < values.size(); ++i) {
            FieldTraits<T>::CollectWiring(values[i], holder, field + "[" + std::to_string(i) + "]", out);
        }
    }
};

template <>
struct FieldTraits<Ref<SceneObject>> : FieldTraitsBase<Ref<SceneObject>> {
    static const char* Name() { return "object"; }
    static nlohmann::json Schema() { return detail::SharedShape("objectRef"); }
    static std::optional<nlohmann::json> Value(const Ref<SceneObject>& v) {
        return v.WasSet() ? std::nullopt : std::optional<nlohmann::json>(nullptr);
    }
    static void Read(const JsonValue& v, Ref<SceneObject>& out, LoadContext& ctx) {
        out = ctx.ResolveObject(v);
    }
};

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> : FieldTraitsBase<Ref<C>> {
    static const char* Name() { return "component"; }
    static nlohmann::json Schema() {
        nlohmann::json s = detail::SharedShape("componentRef");
        s["description"] =
            std::string("a reference to a ") + detail::ClassNameOr(classDescOf<C>, "component");
        return s;
    }
    static std::optional<nlohmann::json> Value(const Ref<C>& v) {
        return v.WasSet() ? std::nullopt : std::optional<nlohmann::json>(nullptr);
    }
    static void Read(const JsonValue& v, Ref<C>& out, LoadContext& ctx) {
        const char* type = detail::ClassNameOr(classDescOf<C>, "component");
        Component* c = ctx.ResolveComponent(
            v, type, [](const Component* x) { return ComponentCast<const C>(x) != nullptr; });
        out = ComponentCast<C>(c);
    }
};

template <class A>
struct FieldTraits<std::shared_ptr<const A>, std::void_t<decltype(AssetKind<A>::name)>>
    : FieldTraitsBase<std::shared_ptr<const A>> {
    static const char* Name() { return AssetKind<A>::name; }
    static nlohmann::json Schema() {
        nlohmann::json s = detail::SharedShape("asset");
        s["description"] = std::string("a ") + AssetKind<A>::name + ": a resource path or the asset inline";
        return s;
    }
    static std::optional<nlohmann::json> Value(const std::shared_ptr<const A>& v) {
        return v ? std::nullopt : std::optional<nlohmann::json>(nullptr);
    }
    static void Read(const JsonValue& v, std::shared_ptr<const A>& out, LoadContext& ctx) {
        if (v.IsNull()) {
            out = nullptr;
            return;
        }
        out = std::static_pointer_cast<const A>(ctx.ResolveAsset(AssetKind<A>::name, v));
    }
};

template <>
struct FieldTraits<TemplateRef> : FieldTraitsBase<TemplateRef> {
    static const char* Name() { return "template"; }
    static nlohmann::json Schema() { return detail::SharedShape("template"); }
    static std::optional<nlohmann::json> Value(const TemplateRef& v) {
        return v ? std::nullopt : std::optional<nlohmann::json>(nullptr);
    }
    static void Read(const JsonValue& v, TemplateRef& out, LoadContext& ctx) {
        out = v.IsNull() ? nullptr : ctx.ResolveTemplate(v);
    }
};

/// Fields of a plain struct held by a component field.
template <class S>
class StructInfo {
  public:
    template <class M>
    void Field(const std::string& name, M S::*member) {
        fields_.push_back({name,
                           [member](const JsonValue& v, S& s, LoadContext& ctx) {
                               FieldTraits<M>::Read(v, s.*member, ctx);
                           },
                           &FieldTraits<M>::Schema,
                           [member](const S& s) { return FieldTraits<M>::Value(s.*member); }});
    }
    struct Entry {
        std::string name;
        std::function<void(const JsonValue&, S&, LoadContext&)> read;
        std::function<nlohmann::json()> schema;
        std::function<std::optional<nlohmann::json>(const S&)> value;
    };
    const std::vector<Entry>& Fields() const { return fields_; }

  private:
    std::vector<Entry> fields_;
};

template <class S>
struct FieldTraits<S, std::void_t<decltype(&StructFields<S>::Describe)>> : FieldTraitsBase<S> {
    static const char* Name() { return "struct"; }
    static const StructInfo<S>& Info() {
        static const StructInfo<S> info = [] {
            StructInfo<S> i;
            StructFields<S>::Describe(i);
            return i;
        }();
        return info;
    }
    static nlohmann::json Schema() {
        nlohmann::json properties = nlohmann::json::object();
        for (const auto& f : Info().Fields()) properties[f.name] = f.schema();
        return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    }
    static std::optional<nlohmann::json> Value(const S& s) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& f : Info().Fields()) {
            std::optional<nlohmann::json> one = f.value(s);
            if (!one) return std::nullopt;
            out[f.name] = std::move(*one);
        }
        return out;
    }
    static void Read(const JsonValue& v, S& out, LoadContext& ctx) {
        const StructInfo<S>& info = Info();
        if (!v.IsObject()) detail::FailType(ctx, "an object of fields", v);
        for (const JsonMember& m : v.Members()) {
            PathScope scope(ctx, ".", m.key);
            bool found = false;
            for (const auto& f : info.Fields()) {
                if (f.name == m.key) {
                    f.read(m.value, out, ctx);
                    found = true;
                    break;
                }
            }
            if (!found) ctx.Fail("unknown field \"" + std::string(m.key) + "\"");
        }
    }
};

/// One entry of an event list: a component target is called directly; an object target gets a
/// named message. `arg` is passed when the method takes one.
struct EventBinding {
    Ref<SceneObject> targetObject;
    Ref<Component> targetComponent;
    std::string method;
    Arg arg;
    /// Runs the binding. A destroyed or missing target is an error (ends the caller's call).
    void Invoke() const;
};

template <>
struct FieldTraits<EventBinding> {
    static constexpr bool kHasWiring = true;
    static const char* Name() { return "binding"; }
    static nlohmann::json Schema() { return detail::SharedShape("binding"); }
    static std::optional<nlohmann::json> Value(const EventBinding&) { return std::nullopt; }
    static void Read(const JsonValue& v, EventBinding& out, LoadContext& ctx);
    static void CollectWiring(const EventBinding& b, const Component& holder, const std::string& field,
                              std::vector<Wiring>& out);
};

}  // namespace qv
