/*
 * Turns the references, templates and asset values found in level JSON into live pointers, and
 * words the errors met on the way. At must come first: it sets the file, the place and the id
 * space, which lookups and Fail then use without a check. Object and component references share
 * Lookup, which checks the shape of the reference and searches the current id space. Path is
 * joined from the place and the pushed segments only when somebody asks for it, so a successful
 * load pays little for its error texts.
 */
#include "engine/level/BuildContext.h"

#include "engine/Assets.h"
#include "engine/ClassRegistry.h"
#include "engine/JsonRead.h"
#include "engine/level/LoadError.h"

namespace qv {

void SceneBuilder::Context::Fail(const std::string& cause) {
    ThrowLoadError(*file_, Path(), cause);
}

std::string SceneBuilder::Context::Path() const {
    std::string pushed;
    for (const Segment& s : segments_) {
        if (s.index == JsonPlace::kNoIndex) {
            pushed += s.text;
            pushed += s.more;
        } else {
            pushed += detail::IndexSegment(s.index);
        }
    }
    std::string path = place_ ? place_->Text() : std::string();
    std::string_view more = pushed;
    // Text segments carry their own leading dot, which must not open a path. With no place text, a
    // pushed ".ref" reads as "ref"; after a place it keeps the dot.
    if (path.empty() && !more.empty() && more.front() == '.') more.remove_prefix(1);
    path += more;
    return path;
}

void SceneBuilder::Context::PushPath(std::string_view segment, std::string_view more) {
    // Only the views are stored, so the characters behind both arguments must stay alive until the
    // matching PopPath.
    segments_.push_back({segment, more});
}

void SceneBuilder::Context::PushIndex(std::size_t index) {
    // The two text views stay empty; an index other than kNoIndex is what sends Path into its
    // index branch.
    segments_.push_back({{}, {}, index});
}

void SceneBuilder::Context::PopPath() {
    // At also empties the list, and pop_back on an empty vector is undefined, so a pop with
    // nothing left does nothing.
    if (!segments_.empty()) segments_.pop_back();
}

SceneObject* SceneBuilder::Context::Lookup(const JsonValue& ref, bool allowComponent) {
    const JsonValue* id = ref.Find("ref");
    if (!id) {
        detail::FailType(
            *this,
            allowComponent ? "{\"ref\": id, \"component\": \"Type\"} or null" : "{\"ref\": id} or null", ref);
    }
    for (const JsonMember& m : ref.Members()) {
        if (m.key == "ref" || (allowComponent && m.key == "component")) continue;
        // The scope adds the key to the path before Fail throws, so the message points at the key
        // and not just at the reference.
        PathScope scope(*this, ".", m.key);
        Fail("unknown key \"" + std::string(m.key) + "\" in a reference");
    }
    if (!id->IsInteger()) {
        PathScope scope(*this, ".ref");
        detail::FailType(*this, "an object id", *id);
    }
    // Ids count only within the current space: the same number may name another object in a
    // different file or template.
    const auto found = space_->ids.find(id->Signed());
    if (found == space_->ids.end()) {
        Fail("dangling reference: no object with id " + JsonExcerpt(*id) + " in this " +
             (space_->isTemplate ? "template" : "file"));
    }
    return found->second.object;
}

SceneObject* SceneBuilder::Context::ResolveObject(const JsonValue& ref) {
    if (ref.IsNull()) return nullptr;
    return Lookup(ref, false);
}

Component* SceneBuilder::Context::ResolveComponent(const JsonValue& ref, const char* fieldType,
                                                   bool (*accepts)(const Component*)) {
    if (ref.IsNull()) return nullptr;
    SceneObject* obj = Lookup(ref, true);
    // Named only for an error: most references resolve, and the name costs an excerpt.
    const auto who = [&] { return "object " + JsonExcerpt(*ref.Find("ref")) + " \"" + obj->Name() + "\""; };
    const JsonValue* type = ref.Find("component");
    if (!type) {
        // Without a "component" key the field's own type decides. The first live component that
        // fits wins, so the order of components matters when two would do.
        for (const auto& c : obj->Components()) {
            if (!c->IsDestroyed() && accepts(c.get())) return c.get();
        }
        Fail(who() + " has no " + fieldType + " component");
    }
    if (!type->IsText()) {
        PathScope scope(*this, ".component");
        detail::FailType(*this, "a component type name", *type);
    }
    const std::string_view name = type->Text();
    const ClassDesc* desc = ClassRegistry::Get().Find(name);
    if (!desc) {
        PathScope scope(*this, ".component");
        Fail("unknown component type \"" + std::string(name) + "\"");
    }
    // Separates two errors: the object has no live component of the named type, or it has one that
    // the field cannot hold.
    bool present = false;
    for (const auto& c : obj->Components()) {
        // IsA lets a reference name a base class and still find a component of a derived one.
        if (c->IsDestroyed() || !c->Class() || !c->Class()->IsA(desc)) continue;
        present = true;
        if (accepts(c.get())) return c.get();
    }
    if (!present) Fail(who() + " has no " + std::string(name) + " component");
    Fail("the field takes a " + std::string(fieldType) + ", and " + std::string(name) + " is not one");
}

TemplateRef SceneBuilder::Context::ResolveTemplate(const JsonValue& value) {
    if (value.IsText()) {
        const std::string path(value.Text());
        try {
            return TemplateStore::Get().Load(path);
        } catch (const Error& e) {
            // Wrapping the error puts the file and path of the referring field in front, where the
            // store's message knows only the template.
            Fail("template \"" + path + "\": " + e.what());
        }
    }
    if (!value.IsObject())
        detail::FailType(*this, "a template resource path or an inline template object", value);
    TemplateData data;
    const JsonValue* name = value.Find("name");
    data.name = name && name->IsText() ? std::string(name->Text()) : "Template";
    data.file = *file_;
    // Taken while the segments leading here are still pushed, so the tree remembers its place
    // inside the scene's file.
    data.basePath = Path();
    // A copy of its own: the template may outlive the scene's document.
    std::shared_ptr<const JsonDocument> copy = JsonDocument::Copy(value);
    // An aliasing pointer: it points at the root value but shares ownership of the whole copied
    // document.
    data.object = std::shared_ptr<const JsonValue>(copy, &copy->Root());
    auto t = std::make_shared<const JsonTemplate>(std::move(data));
    builder_.AddInlineTemplate(t);
    return t;
}

std::shared_ptr<const void> SceneBuilder::Context::ResolveAsset(const std::string& kind,
                                                                const JsonValue& value) {
    const Assets::Loader* loader = Assets::FindKind(kind);
    if (!loader) Fail("no loader is registered for assets of kind \"" + kind + "\"");
    // The loader gets this context too, so it can report a bad value under the path being read.
    return (*loader)(value, *this);
}

}  // namespace qv
