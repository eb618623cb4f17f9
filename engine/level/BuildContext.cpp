#include "engine/level/BuildContext.h"

#include "engine/Assets.h"
#include "engine/ClassRegistry.h"
#include "engine/JsonRead.h"
#include "engine/level/LoadError.h"

namespace qv {

void SceneBuilder::Context::Fail(const std::string& cause) {
    ThrowLoadError(*file_, path_, cause);
}

void SceneBuilder::Context::PushPath(const std::string& segment) {
    marks_.push_back(path_.size());
    if (path_.empty() && !segment.empty() && segment.front() == '.')
        path_ += segment.substr(1);
    else
        path_ += segment;
}

void SceneBuilder::Context::PopPath() {
    if (marks_.empty()) return;
    path_.resize(marks_.back());
    marks_.pop_back();
}

SceneObject* SceneBuilder::Context::Lookup(const nlohmann::json& ref, bool allowComponent) {
    if (!ref.is_object() || !ref.contains("ref")) {
        detail::FailType(
            *this,
            allowComponent ? "{\"ref\": id, \"component\": \"Type\"} or null" : "{\"ref\": id} or null", ref);
    }
    for (auto it = ref.begin(); it != ref.end(); ++it) {
        if (it.key() == "ref" || (allowComponent && it.key() == "component")) continue;
        PathScope scope(*this, "." + it.key());
        Fail("unknown key \"" + it.key() + "\" in a reference");
    }
    const auto& id = ref["ref"];
    if (!id.is_number_integer()) {
        PathScope scope(*this, ".ref");
        detail::FailType(*this, "an object id", id);
    }
    const auto found = space_->ids.find(id.get<long long>());
    if (found == space_->ids.end()) {
        Fail("dangling reference: no object with id " + JsonExcerpt(id) + " in this " +
             (space_->isTemplate ? "template" : "file"));
    }
    return found->second.object;
}

SceneObject* SceneBuilder::Context::ResolveObject(const nlohmann::json& ref) {
    if (ref.is_null()) return nullptr;
    return Lookup(ref, false);
}

Component* SceneBuilder::Context::ResolveComponent(const nlohmann::json& ref, const char* fieldType,
                                                   bool (*accepts)(const Component*)) {
    if (ref.is_null()) return nullptr;
    SceneObject* obj = Lookup(ref, true);
    // Named only for an error: most references resolve, and the name costs an excerpt.
    const auto who = [&] { return "object " + JsonExcerpt(ref["ref"]) + " \"" + obj->Name() + "\""; };
    const auto type = ref.find("component");
    if (type == ref.end()) {
        for (const auto& c : obj->Components()) {
            if (!c->IsDestroyed() && accepts(c.get())) return c.get();
        }
        Fail(who() + " has no " + fieldType + " component");
    }
    if (!type->is_string()) {
        PathScope scope(*this, ".component");
        detail::FailType(*this, "a component type name", *type);
    }
    const std::string name = type->get<std::string>();
    const ClassDesc* desc = ClassRegistry::Get().Find(name);
    if (!desc) {
        PathScope scope(*this, ".component");
        Fail("unknown component type \"" + name + "\"");
    }
    bool present = false;
    for (const auto& c : obj->Components()) {
        if (c->IsDestroyed() || !c->Class() || !c->Class()->IsA(desc)) continue;
        present = true;
        if (accepts(c.get())) return c.get();
    }
    if (!present) Fail(who() + " has no " + name + " component");
    Fail("the field takes a " + std::string(fieldType) + ", and " + name + " is not one");
}

TemplateRef SceneBuilder::Context::ResolveTemplate(const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        try {
            return TemplateStore::Get().Load(path);
        } catch (const Error& e) {
            Fail("template \"" + path + "\": " + e.what());
        }
    }
    if (!value.is_object())
        detail::FailType(*this, "a template resource path or an inline template object", value);
    TemplateData data;
    const auto name = value.find("name");
    data.name = name != value.end() && name->is_string() ? name->get<std::string>() : "Template";
    data.file = *file_;
    data.basePath = path_;
    data.object = std::make_shared<const nlohmann::json>(value);
    auto t = std::make_shared<const JsonTemplate>(std::move(data));
    builder_.AddInlineTemplate(t);
    return t;
}

std::shared_ptr<const void> SceneBuilder::Context::ResolveAsset(const std::string& kind,
                                                                const nlohmann::json& value) {
    const Assets::Loader* loader = Assets::FindKind(kind);
    if (!loader) Fail("no loader is registered for assets of kind \"" + kind + "\"");
    return (*loader)(value, *this);
}

}  // namespace qv
