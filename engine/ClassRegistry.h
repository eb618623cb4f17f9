#pragma once
/// The class registry: every registered component class describes, once, its level-data fields,
/// its methods reachable by name and its sequences reachable by name. Named messages, delayed
/// calls, clip events, interface bindings, the level loader and the asset checker all use it.
///
///   void CharacterMover::Describe(qv::ClassInfo<CharacterMover>& c) {
///       c.Field("gravity", &CharacterMover::gravity);
///       c.Method("Jump", &CharacterMover::Jump);
///   }
///   void RegisterGameplayClasses(qv::ClassRegistry& r) {   // one per library, for its own classes
///       if (!r.BeginModule("gameplay")) return;
///       r.Register<CharacterMover>("CharacterMover");
///   }
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Arg.h"
#include "engine/Component.h"
#include "engine/Error.h"
#include "engine/FieldTraits.h"
#include "engine/SceneObject.h"
#include "engine/Sequence.h"

namespace qv {

class LoadContext;
struct ClassDesc;

/// A method name held by a component together with the target it will be called on, for checks.
struct Wiring {
    SceneObject* object = nullptr;   ///< target object (named message), or the component's owner
    Component* component = nullptr;  ///< target component (direct call), or nullptr
    std::string method;
    std::string field;  ///< the field that holds the name, for messages
};

/// A field whose filled value the level data got wrong (an unset required reference), for checks.
struct FieldFault {
    std::string field;
    std::string cause;
    bool warning = false;  ///< legal but suspicious: reported without failing the check
};

struct FieldDesc {
    std::string name;
    std::string typeName;  ///< its kind: "float", "vector3", "component", ... (FieldTraits::Name)
    std::function<void(Component&, const JsonValue&, LoadContext&)> read;
    /// What the level data may hold there, as a JSON Schema fragment (`quorvel schema`).
    std::function<nlohmann::json()> schema;
    /// The field's value on a component as level data; none where the format cannot write it.
    std::function<std::optional<nlohmann::json>(const Component&)> value;
};

struct MethodDesc {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Calls the method; its answer, or none for a method that returns nothing.
    std::function<Arg(Component&, const Arg&)> call;
};

struct SequenceDesc {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Sequence(Component&, const Arg&)> make;
};

struct ClassDesc {
    std::string name;
    std::string site;  ///< "file:line" of the registration, for the duplicate error
    const ClassDesc* base = nullptr;
    bool isBehaviour = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldDesc> fields;
    std::vector<MethodDesc> methods;
    std::vector<SequenceDesc> sequences;
    std::vector<std::function<void(const Component&, std::vector<Wiring>&)>> wiring;
    std::vector<std::function<void(const Component&, std::vector<FieldFault>&)>> fieldChecks;
    /// Learnt answers to type tests of this class's components (ComponentCast).
    mutable TypeTests typeTests;

    /// Lookups walk up the base classes.
    const FieldDesc* FindField(std::string_view n) const;
    const MethodDesc* FindMethod(const std::string& n) const;
    const SequenceDesc* FindSequence(const std::string& n) const;
    bool IsA(const ClassDesc* other) const;
    /// Every method name this component holds, with its target.
    void CollectWiring(const Component& c, std::vector<Wiring>& out) const;
    /// Every field of this component whose value the level data must change (`quorvel check`).
    void CollectFieldFaults(const Component& c, std::vector<FieldFault>& out) const;
};

namespace detail {
template <class A>
using Bare = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<A>>>;

template <class A>
constexpr ArgKind ArgKindOf() {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<B> || std::is_enum_v<B>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<B>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<B, std::string>)
        return ArgKind::Text;
    else if constexpr (std::is_same_v<B, SceneObject*>)
        return ArgKind::Object;
    else {
        static_assert(std::is_pointer_v<B> && std::is_base_of_v<Component, Bare<B>>,
                      "a method reachable by name takes bool, int, float, text, an object or a component");
        return ArgKind::Component;
    }
}

bool ArgToBool(const Arg& a);
int ArgToInt(const Arg& a);
float ArgToFloat(const Arg& a);
std::string ArgToText(const Arg& a);
SceneObject* ArgToObject(const Arg& a);
Component* ArgToComponent(const Arg& a);
[[noreturn]] void ThrowMissingArg(const std::string& method, ArgKind kind);

/// A method's return value as an answer: none for a method that returns nothing or a null
/// pointer, so "nobody knows" and "not answered" read the same to the asker.
template <class R, class F>
Arg AnswerOf(F&& call) {
    using B = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<B>) {
        call();
        return {};
    } else if constexpr (std::is_same_v<B, Arg>) {
        return call();
    } else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<Component, std::remove_pointer_t<B>>) {
        Component* c = call();
        return c ? Arg(c) : Arg();
    } else if constexpr (std::is_same_v<B, SceneObject*>) {
        SceneObject* o = call();
        return o ? Arg(o) : Arg();
    } else if constexpr (std::is_same_v<B, bool> || std::is_same_v<B, int> || std::is_same_v<B, float> ||
                         std::is_same_v<B, double> || std::is_same_v<B, std::string>) {
        return Arg(call());
    } else {
        static_assert(std::is_void_v<B>,
                      "a method reachable by name returns nothing, an Arg, bool, int, "
                      "float, text, an object or a component");
        return {};
    }
}

template <class A>
std::remove_cvref_t<A> ConvertArg(const Arg& a, const std::string& method) {
    using B = std::remove_cvref_t<A>;
    constexpr ArgKind k = ArgKindOf<A>();
    if (a.IsNone() && k != ArgKind::Object && k != ArgKind::Component) ThrowMissingArg(method, k);
    if constexpr (k == ArgKind::Bool)
        return ArgToBool(a);
    else if constexpr (k == ArgKind::Int)
        return static_cast<B>(ArgToInt(a));
    else if constexpr (k == ArgKind::Float)
        return static_cast<B>(ArgToFloat(a));
    else if constexpr (k == ArgKind::Text)
        return ArgToText(a);
    else if constexpr (k == ArgKind::Object)
        return ArgToObject(a);
    else {
        Component* c = ArgToComponent(a);
        if (!c) {
            if (SceneObject* o = ArgToObject(a)) return o->template GetComponent<Bare<B>>();
            return nullptr;
        }
        return ComponentCast<std::remove_pointer_t<B>>(c);
    }
}
}  // namespace detail

/// Typed builder handed to T::Describe.
template <class T>
class ClassInfo {
  public:
    explicit ClassInfo(ClassDesc& d) : desc_(d) {}
    ClassDesc& Desc() { return desc_; }

    template <class M>
    void Field(const std::string& name, M T::*member);
    /// A reference field that the level data must set: `quorvel check` reports it when unset.
    template <class R>
    void RequiredField(const std::string& name, Ref<R> T::*member) {
        Field(name, member);
        desc_.fieldChecks.push_back([member, name](const Component& c, std::vector<FieldFault>& out) {
            if (!(static_cast<const T&>(c).*member)) out.push_back({name, "required reference is not set"});
        });
    }

    /// A check of the filled values for `quorvel check`: `check(const T&, std::vector<FieldFault>&)`
    /// appends a fault per problem (`field` is the JSON path below the component, "" for the
    /// component itself). It may look at other objects of the file; it must change nothing.
    template <class F>
    void Check(F check) {
        desc_.fieldChecks.push_back([check](const Component& c, std::vector<FieldFault>& out) {
            check(static_cast<const T&>(c), out);
        });
    }

    /// A text field holding a method name that is called on (or sent to) the target held in
    /// the field `targetMember`; the checker verifies the pair.
    template <class Target>
    void MethodNameField(const std::string& name, std::string T::*member, Target T::*targetMember);
    /// Parallel arrays: names[i] goes to targets[i].
    template <class Target>
    void MethodNameFields(const std::string& name, std::vector<std::string> T::*member,
                          std::vector<Target> T::*targetMember);

    template <class R>
    void Method(const std::string& name, R (T::*fn)()) {
        desc_.methods.push_back({name, ArgKind::None, [fn](Component& c, const Arg&) {
                                     return detail::AnswerOf<R>([&] { return (static_cast<T&>(c).*fn)(); });
                                 }});
    }
    template <class R, class A>
    void Method(const std::string& name, R (T::*fn)(A)) {
        desc_.methods.push_back({name, detail::ArgKindOf<A>(), [fn, name](Component& c, const Arg& a) {
                                     return detail::AnswerOf<R>([&] {
                                         return (static_cast<T&>(c).*fn)(detail::ConvertArg<A>(a, name));
                                     });
                                 }});
    }
    /// A class-wide function reached through any behaviour of the class (a broadcast to it
    /// arrives once per live instance).
    template <class R>
    void Method(const std::string& name, R (*fn)()) {
        desc_.methods.push_back(
            {name, ArgKind::None, [fn](Component&, const Arg&) { return detail::AnswerOf<R>(fn); }});
    }
    void Sequence(const std::string& name, qv::Sequence (T::*fn)()) {
        desc_.sequences.push_back(
            {name, ArgKind::None, [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); }});
    }
    template <class A>
    void Sequence(const std::string& name, qv::Sequence (T::*fn)(A)) {
        desc_.sequences.push_back({name, detail::ArgKindOf<A>(), [fn, name](Component& c, const Arg& a) {
                                       return (static_cast<T&>(c).*fn)(detail::ConvertArg<A>(a, name));
                                   }});
    }

  private:
    ClassDesc& desc_;
};

class ClassRegistry {
  public:
    static ClassRegistry& Get();

    /// Registers T under `name` (Base, when given, must be registered first). Calls
    /// T::Describe(ClassInfo<T>&) when T has one. Registering a name twice is an error that
    /// names both registration sites.
    template <class T, class Base = void>
    // The site defaults come from the compiler builtins rather than std::source_location, which
    // clang 14 (the fuzzing build) cannot provide with this standard library.
    ClassDesc& Register(const std::string& name, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
        auto desc = std::make_unique<ClassDesc>();
        desc->name = name;
        desc->site = std::string(file) + ":" + std::to_string(line);
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>);
            desc->base = classDescOf<Base>;
            if (!desc->base) throw Error("Register " + name + ": its base class is not registered yet");
        }
        desc->isBehaviour = std::is_base_of_v<Behaviour, T>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            desc->create = [] { return std::unique_ptr<Component>(MakeComponent<T>()); };
        }
        ClassDesc& d = Add(std::move(desc));
        classDescOf<T> = &d;
        if constexpr (requires(ClassInfo<T> & info) { T::Describe(info); }) {
            ClassInfo<T> info(d);
            T::Describe(info);
        }
        return d;
    }
    /// Marks the library `module` as registered: true the first time, false after, so a
    /// library's registration function returns early when it already ran on this registry.
    bool BeginModule(const std::string& module) { return modules_.insert(module).second; }

    const ClassDesc* Find(std::string_view name) const;
    template <class T>
    static const ClassDesc* Of() {
        return classDescOf<T>;
    }
    std::vector<const ClassDesc*> All() const;

  private:
    ClassDesc& Add(std::unique_ptr<ClassDesc> desc);
    std::map<std::string, std::unique_ptr<ClassDesc>, std::less<>> classes_;
    // The level loader asks by name for every component and reference it reads.
    std::unordered_map<std::string_view, const ClassDesc*> byName_;
    std::set<std::string> modules_;
};

/// The component of class T an answer names (itself, or the first T on the object it names), or
/// nullptr for none.
template <class T>
T* AnswerAs(const Arg& answer) {
    return detail::ConvertArg<T*>(answer, "an answer");
}

/// Calls `method` by name on one component (direct call through the registry) and returns its
/// answer. Throws qv::Error when the component's class has no such method.
Arg CallMethod(Component& target, const std::string& method, const Arg& arg = {});

template <class T>
template <class M>
void ClassInfo<T>::Field(const std::string& name, M T::*member) {
    desc_.fields.push_back(
        {name, FieldTraits<M>::Name(),
         [member](Component& c, const JsonValue& v, LoadContext& ctx) {
             FieldTraits<M>::Read(v, static_cast<T&>(c).*member, ctx);
         },
         &FieldTraits<M>::Schema,
         [member](const Component& c) { return FieldTraits<M>::Value(static_cast<const T&>(c).*member); }});
    if constexpr (FieldTraits<M>::kHasWiring) {
        desc_.wiring.push_back([member, name](const Component& c, std::vector<Wiring>& out) {
            FieldTraits<M>::CollectWiring(static_cast<const T&>(c).*member, c, name, out);
        });
    }
}

namespace detail {
template <class Target>
Wiring WiringOf(const Target& target, const Component& holder, const std::string& method,
                const std::string& field) {
    Wiring w;
    w.method = method;
    w.field = field;
    if constexpr (std::is_same_v<Target, Ref<SceneObject>>) {
        w.object = target.Get();
    } else {
        w.component = target.Get();
        w.object = w.component ? &w.component->Owner() : nullptr;
    }
    (void)holder;
    return w;
}
}  // namespace detail

template <class T>
template <class Target>
void ClassInfo<T>::MethodNameField(const std::string& name, std::string T::*member, Target T::*targetMember) {
    Field(name, member);
    desc_.wiring.push_back([member, targetMember, name](const Component& c, std::vector<Wiring>& out) {
        const T& t = static_cast<const T&>(c);
        if (!(t.*member).empty()) out.push_back(detail::WiringOf(t.*targetMember, c, t.*member, name));
    });
}

template <class T>
template <class Target>
void ClassInfo<T>::MethodNameFields(const std::string& name, std::vector<std::string> T::*member,
                                    std::vector<Target> T::*targetMember) {
    Field(name, member);
    desc_.wiring.push_back([member, targetMember, name](const Component& c, std::vector<Wiring>& out) {
        const T& t = static_cast<const T&>(c);
        const auto& names = t.*member;
        const auto& targets = t.*targetMember;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) continue;
            const std::string where = name + "[" + std::to_string(i) + "]";
            if (i < targets.size())
                out.push_back(detail::WiringOf(targets[i], c, names[i], where));
            else
                out.push_back({nullptr, nullptr, names[i], where});
        }
    });
}

}  // namespace qv
