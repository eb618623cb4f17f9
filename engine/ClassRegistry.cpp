/*
 * Keeps the class descriptions and resolves fields, methods and sequences by name, walking from a
 * class up through its bases. A call by name finds its MethodDesc here, whose stored wrapper
 * converts the Arg with the ArgTo functions below, runs the C++ method and packs the result into
 * an Arg again. Registration fills the descriptions through Add, and a base has to be registered
 * before the classes derived from it.
 */
#include "engine/ClassRegistry.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace qv {

// A null pointer still gives kind Object or Component, not None, which is why AnswerOf tests for
// null before building an Arg.
Arg::Arg(SceneObject* o) : value(Ref<SceneObject>(o)) {}
Arg::Arg(Component* c) : value(Ref<Component>(c)) {}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Text:
            return "text";
        case ArgKind::Object:
            return "object";
        case ArgKind::Component:
            return "component";
    }
    return "?";
}

// The derived class is searched first, so its field hides one of the same name in a base. The
// result points into the fields vector and holds only until another field is added to that class.
const FieldDesc* ClassDesc::FindField(std::string_view n) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        for (const auto& f : d->fields) {
            if (f.name == n) return &f;
        }
    }
    return nullptr;
}

// Matches by name alone; the argument kind plays no part, so of two methods with one name in a
// class the first registered is found.
const MethodDesc* ClassDesc::FindMethod(const std::string& n) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        for (const auto& m : d->methods) {
            if (m.name == n) return &m;
        }
    }
    return nullptr;
}

const SequenceDesc* ClassDesc::FindSequence(const std::string& n) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        for (const auto& s : d->sequences) {
            if (s.name == n) return &s;
        }
    }
    return nullptr;
}

// Compares addresses, which works because each registered class has one description. A class
// counts as its own kind, and a null other gives false.
bool ClassDesc::IsA(const ClassDesc* other) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        if (d == other) return true;
    }
    return false;
}

// Appends to out without clearing it, own entries before those of the bases. The stored functions
// cast c to their class unchecked, so c must be an instance of this one.
void ClassDesc::CollectWiring(const Component& c, std::vector<Wiring>& out) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        for (const auto& w : d->wiring) w(c, out);
    }
}

void ClassDesc::CollectFieldFaults(const Component& c, std::vector<FieldFault>& out) const {
    for (const ClassDesc* d = this; d; d = d->base) {
        for (const auto& check : d->fieldChecks) check(c, out);
    }
}

ClassRegistry& ClassRegistry::Get() {
    static ClassRegistry registry;
    return registry;
}

ClassDesc& ClassRegistry::Add(std::unique_ptr<ClassDesc> desc) {
    const std::string name = desc->name;
    // Checked before anything is stored, so a duplicate leaves the registry as it was.
    if (auto it = classes_.find(name); it != classes_.end()) {
        throw Error("Class " + name + " is registered twice: at " + it->second->site + " and at " +
                    desc->site);
    }
    // Taken before the move; the description stays at the same heap address, so the reference
    // remains valid.
    ClassDesc& d = *desc;
    classes_[name] = std::move(desc);
    // The key is a view of d.name, so that name must not change once the class is added.
    byName_.emplace(d.name, &d);
    return d;
}

const ClassDesc* ClassRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const ClassDesc*> ClassRegistry::All() const {
    // The map is ordered, so the classes come out sorted by name.
    std::vector<const ClassDesc*> out;
    for (auto& [name, d] : classes_) out.push_back(d.get());
    return out;
}

Arg CallMethod(Component& target, const std::string& method, const Arg& arg) {
    // A component without a class description is reported like one whose class lacks the method.
    const MethodDesc* m = target.Class() ? target.Class()->FindMethod(method) : nullptr;
    if (!m) {
        throw Error(std::string(target.ClassName()) + " on '" + target.Owner().Name() + "' has no method " +
                    method);
    }
    return m->call(target, arg);
}

namespace detail {

// Any nonzero number is true, so 0.5 gives true.
bool ArgToBool(const Arg& a) {
    switch (a.Kind()) {
        case ArgKind::Bool:
            return std::get<bool>(a.value);
        case ArgKind::Int:
            return std::get<int>(a.value) != 0;
        case ArgKind::Float:
            return std::get<float>(a.value) != 0;
        default:
            throw Error(std::string("expected a bool argument, got ") + ArgKindName(a.Kind()));
    }
}

int ArgToInt(const Arg& a) {
    switch (a.Kind()) {
        case ArgKind::Bool:
            return std::get<bool>(a.value) ? 1 : 0;
        case ArgKind::Int:
            return std::get<int>(a.value);
        case ArgKind::Float:
            // Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int>(std::get<float>(a.value));
        default:
            throw Error(std::string("expected an int argument, got ") + ArgKindName(a.Kind()));
    }
}

// Refuses a bool, unlike ArgToInt. Large ints can lose precision: 16777217 becomes 16777216.
float ArgToFloat(const Arg& a) {
    switch (a.Kind()) {
        case ArgKind::Int:
            return static_cast<float>(std::get<int>(a.value));
        case ArgKind::Float:
            return std::get<float>(a.value);
        default:
            throw Error(std::string("expected a float argument, got ") + ArgKindName(a.Kind()));
    }
}

std::string ArgToText(const Arg& a) {
    if (a.Kind() == ArgKind::Text) return std::get<std::string>(a.value);
    throw Error(std::string("expected a text argument, got ") + ArgKindName(a.Kind()));
}

SceneObject* ArgToObject(const Arg& a) {
    switch (a.Kind()) {
        case ArgKind::None:
            return nullptr;
        case ArgKind::Object:
            return std::get<Ref<SceneObject>>(a.value).Get();
        // A component stands for its owner, so a method that takes an object can be called with
        // either.
        case ArgKind::Component: {
            Component* c = std::get<Ref<Component>>(a.value).Get();
            return c ? &c->Owner() : nullptr;
        }
        default:
            throw Error(std::string("expected an object argument, got ") + ArgKindName(a.Kind()));
    }
}

Component* ArgToComponent(const Arg& a) {
    switch (a.Kind()) {
        case ArgKind::None:
        // Null here is no error: ConvertArg then asks ArgToObject and, given an object, searches
        // it for a component of the wanted class.
        case ArgKind::Object:
            return nullptr;
        case ArgKind::Component:
            return std::get<Ref<Component>>(a.value).Get();
        default:
            throw Error(std::string("expected a component argument, got ") + ArgKindName(a.Kind()));
    }
}

// ConvertArg calls this for an empty argument, except where the parameter is an object or
// component, which receives null instead.
void ThrowMissingArg(const std::string& method, ArgKind kind) {
    throw Error("method " + method + " needs a " + ArgKindName(kind) + " argument");
}

}  // namespace detail
}  // namespace qv
