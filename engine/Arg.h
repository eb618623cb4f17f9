#pragma once
/// The one optional argument of a call by name (named message, binding, clip event, sequence).
#include <string>
#include <variant>

#include "engine/Ref.h"

namespace qv {

class SceneObject;
class Component;

enum class ArgKind { None, Bool, Int, Float, Text, Object, Component };

const char* ArgKindName(ArgKind kind);

struct Arg {
    std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>, Ref<Component>> value;

    Arg() = default;
    Arg(bool b) : value(b) {}
    Arg(int i) : value(i) {}
    Arg(float f) : value(f) {}
    Arg(double d) : value(static_cast<float>(d)) {}
    Arg(std::string s) : value(std::move(s)) {}
    Arg(const char* s) : value(std::string(s)) {}
    Arg(SceneObject* o);  // out of line: Ref needs the complete types
    Arg(Component* c);

    ArgKind Kind() const { return static_cast<ArgKind>(value.index()); }
    bool IsNone() const { return value.index() == 0; }
};

}  // namespace qv
