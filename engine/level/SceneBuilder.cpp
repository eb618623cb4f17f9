/*
 * Builds scene objects from parsed level JSON, and refuses a load that weighs too much before the
 * first object exists. BuildObject recurses through children and hands placements to
 * PlaceTemplate, which calls Expand and so comes back to BuildObject with a fresh id space. Names,
 * transforms and ids are applied on the way, while component data is queued in pending_ for Fill,
 * which must run after the build and while the JSON still exists. Queue order matters: an override
 * is queued behind the template data it changes. Errors leave by exception with the work half
 * done, and Discard then destroys it.
 */
#include "engine/level/SceneBuilder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/JsonRead.h"
#include "engine/level/BuildContext.h"
#include "engine/level/LoadError.h"
#include "engine/level/LoadWeight.h"

namespace qv {
namespace {
// These lists only word the error messages. Which keys are accepted is decided by the comparisons
// in BuildObject, PlaceTemplate and ApplyOverride, so a new key has to be added in both places.
constexpr const char* kObjectKeys = "id, name, tag, active, position, rotation, scale, components, children";
constexpr const char* kPlacementKeys =
    "template, id, name, tag, active, position, rotation, scale, ids, overrides";
constexpr const char* kOverrideKeys = "path, name, tag, active, position, rotation, scale, components";

// The text of the place `member` under `at`, for an error there.
std::string Under(const JsonPlace& at, std::string_view member) {
    // The temporary place lives only for this expression, which is enough because Text returns a
    // string of its own.
    return JsonPlace{&at, member}.Text();
}

}  // namespace

// The parent's text comes first, by recursion. For member "components" with index 0 under the
// place "objects[2]", the parent gives "objects[2]", then ".components" and "[0]" are added.
std::string JsonPlace::Text() const {
    std::string out = parent ? parent->Text() : std::string();
    if (!member.empty()) {
        // No dot at the start of a path, nor before a member that itself begins with a bracket.
        if (!out.empty() && member.front() != '[') out += '.';
        out += member;
    }
    if (index != kNoIndex) {
        // The largest 64-bit index has 20 digits, so the conversion cannot run out of room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
        out += '[';
        out.append(digits, end);
        out += ']';
    }
    return out;
}

// ctx_ is the first member declared, so the other members do not exist yet when Context gets this
// reference; its constructor may keep the reference but not use them.
SceneBuilder::SceneBuilder() : ctx_(std::make_unique<Context>(*this)) {}
// Defined here because destroying the unique_ptr needs the full Context type, which the header
// only declares.
SceneBuilder::~SceneBuilder() = default;

// The place keeps `member` as a view, so its characters must live as long as the place does: a
// literal, a key of the document or a template's base path, not a local string.
const JsonPlace& SceneBuilder::Place(const JsonPlace* parent, std::string_view member, std::size_t index) {
    return places_.emplace_back(JsonPlace{parent, member, index});
}

void SceneBuilder::BuildScene(const JsonValue& doc, const std::string& file) {
    // Pending fills keep the address of the file name until Fill, so they get this copy instead of
    // the caller's string.
    const std::string& f = files_.emplace_back(file);
    if (!doc.IsObject()) ThrowLoadError(f, "", "a scene file holds {\"objects\": [...]}");
    // Other keys are refused, so a misspelt "objects" is an error and does not pass for an empty
    // scene.
    for (const JsonMember& m : doc.Members()) {
        if (m.key != "objects")
            ThrowLoadError(f, std::string(m.key), "unknown key (a scene file holds \"objects\")");
    }
    // A document without the key is a valid scene with nothing in it.
    const JsonValue* objects = doc.Find("objects");
    if (!objects) return;
    if (!objects->IsArray()) ThrowLoadError(f, "objects", "expected an array of objects");
    LoadWeight weight(kMaxObjects);
    size_t total = 0, heaviest = 0;
    LoadWeight::Result worst;
    // Stops at the first object that takes the sum past the limit. One result is at most limit +
    // 1, so the sum stays at or below 2000001 and cannot overflow.
    for (size_t i = 0; i < objects->Size() && total <= kMaxObjects; ++i) {
        LoadWeight::Result w = weight.Weigh((*objects)[i]);
        total += w.objects;
        // Strictly greater, so the first of several equally heavy objects is the one named.
        if (w.objects > worst.objects) {
            heaviest = i;
            worst = std::move(w);
        }
    }
    // One object that alone weighs most of it is where to look; otherwise it is the list's length.
    if (total > kMaxObjects)
        TooHeavy(f,
                 worst.objects * 2 > kMaxObjects ? JsonPlace{nullptr, "objects", heaviest}.Text() : "objects",
                 worst);
    // One space for all top objects, so an id must be unique across the whole scene file. The
    // reference stays good while nested templates append their own spaces to the deque.
    IdSpace& space = spaces_.emplace_back();
    roots_.reserve(roots_.size() + objects->Size());
    for (size_t i = 0; i < objects->Size(); ++i) {
        roots_.push_back(BuildObject((*objects)[i], nullptr, space, f, Place(nullptr, "objects", i)));
    }
}

void SceneBuilder::TooHeavy(const std::string& file, const std::string& path, const LoadWeight::Result& w) {
    std::string chain;
    for (const std::string& t : w.chain) chain += (chain.empty() ? "" : " > ") + t;
    ThrowLoadError(file, path,
                   "this load would create more than " + std::to_string(kMaxObjects) +
                       " objects, the most one load may create" +
                       (chain.empty() ? std::string() : " (templates: " + chain + ")"));
}

// Only a root without a parent is added to Roots(). The weight is taken for this call alone, while
// objects_ goes on counting over all builds of this builder until Discard. `data` must outlive
// Fill, since queued fills point at its file name and JSON.
SceneObject* SceneBuilder::BuildTemplate(const TemplateData& data, SceneObject* parent) {
    const LoadWeight::Result weight = LoadWeight(kMaxObjects).Weigh(*data.object);
    if (weight.objects > kMaxObjects) TooHeavy(data.file, data.basePath, weight);
    SceneObject* root = Expand(data, parent);
    if (!parent) roots_.push_back(root);
    return root;
}

SceneObject* SceneBuilder::Expand(const TemplateData& data, SceneObject* parent) {
    // The key is file plus base path, as names need not be unique. If A places B and B places A,
    // the list holds A and B when A comes up again, and the load ends here.
    if (std::find(expanding_.begin(), expanding_.end(), data.file + "#" + data.basePath) !=
        expanding_.end()) {
        ThrowLoadError(data.file, data.basePath, "the template \"" + data.name + "\" places itself");
    }
    // 64 templates may be open at once, the one given to BuildTemplate included; the 65th is
    // refused.
    if (expanding_.size() >= kMaxTemplateChain) {
        ThrowLoadError(data.file, data.basePath,
                       "templates place templates more than " + std::to_string(kMaxTemplateChain) +
                           " deep (" + TemplateChain() + ")");
    }
    expanding_.push_back(data.file + "#" + data.basePath);
    chain_.push_back(data.name);
    // Each expansion gets its own ids, so placing one template twice causes no duplicates.
    IdSpace& space = spaces_.emplace_back();
    space.isTemplate = true;
    SceneObject* root = BuildObject(*data.object, parent, space, data.file, Place(nullptr, data.basePath));
    // Taken off once built, so the same template may be placed again beside this one; only nesting
    // in itself is a cycle.
    expanding_.pop_back();
    chain_.pop_back();
    return root;
}

namespace {
/// The keys an object and an override share: name, tag, active flag and local transform.
/// False for any other key.
bool ApplyObjectKey(std::string_view key, const JsonValue& v, SceneObject& obj, LoadContext& ctx) {
    // The readers report bad values through ctx, so the caller must have pointed it at the right
    // file and place. "name" arrives here only from ApplyOverride, since BuildObject uses it at
    // creation.
    if (key == "name" || key == "tag") {
        std::string text;
        FieldTraits<std::string>::Read(v, text, ctx);
        key == "name" ? obj.SetName(std::move(text)) : obj.SetTag(std::move(text));
    } else if (key == "active") {
        bool active = true;
        FieldTraits<bool>::Read(v, active, ctx);
        obj.SetActive(active);
    } else if (key == "position" || key == "scale") {
        Vec3 p;
        FieldTraits<Vec3>::Read(v, p, ctx);
        key == "position" ? obj.SetLocalPosition(p) : obj.SetLocalScale(p);
    } else if (key == "rotation") {
        Quat q;
        FieldTraits<Quat>::Read(v, q, ctx);
        obj.SetLocalRotation(q);
    } else {
        return false;
    }
    return true;
}
}  // namespace

// `at` must come from Place, because the id space keeps its address for a later duplicate message.
void SceneBuilder::RegisterId(const JsonValue& id, SceneObject& obj, IdSpace& space, const std::string& file,
                              const JsonPlace& at) {
    if (!id.IsInteger())
        ThrowLoadError(file, at.Text(), "expected a whole number id, got " + JsonExcerpt(id));
    // An existing entry is left as it was. With id 7 on objects[0] and again on objects[3], the
    // error is placed at objects[3].id and also names objects[0].id.
    auto [it, fresh] = space.ids.try_emplace(id.Signed(), IdSpace::Entry{&obj, &at});
    if (!fresh) {
        ThrowLoadError(file, at.Text(),
                       "duplicate id " + JsonExcerpt(id) + " (also at " + it->second.place->Text() + ")");
    }
}

SceneObject* SceneBuilder::BuildObject(const JsonValue& o, SceneObject* parent, IdSpace& space,
                                       const std::string& file, const JsonPlace& at) {
    if (!o.IsObject())
        ThrowLoadError(file, at.Text(), "expected an object {\"name\": ...}, got " + JsonExcerpt(o));
    // A placement creates no object of its own and is not counted here; the template's root is,
    // when Expand comes back to this method.
    if (o.Contains("template")) return PlaceTemplate(o, parent, space, file, at);
    const JsonValue* name = o.Find("name");
    if (name && !name->IsText())
        ThrowLoadError(file, Under(at, "name"), "expected a text, got " + JsonExcerpt(*name));
    // Weighing should have refused such a load before it began; this holds whatever it missed.
    if (++objects_ > kMaxObjects) {
        ThrowLoadError(file, at.Text(),
                       "one load may create at most " + std::to_string(kMaxObjects) + " objects" +
                           (chain_.empty() ? std::string() : " (templates: " + TemplateChain() + ")"));
    }
    SceneObject* obj = Engine::Get().CreateObject(name ? std::string(name->Text()) : "Object", parent);
    // depth_ rises only while children are built, so this records the top of each tree, whether it
    // is a scene object, a placed template's root or a template built under a given parent.
    if (depth_ == 0) created_.emplace_back(obj);
    Context& ctx = *ctx_;
    // The context is shared, and each child's build points it at the child. That is why this
    // object's own keys are read before its children are built.
    ctx.At(file, at, &space);
    for (const JsonMember& m : o.Members()) {
        const std::string_view key = m.key;
        if (key == "name" || key == "components" || key == "children") continue;
        PathScope scope(ctx, ".", key);
        if (key == "id") {
            RegisterId(m.value, *obj, space, file, Place(&at, "id"));
        } else if (!ApplyObjectKey(key, m.value, *obj, ctx)) {
            ctx.Fail("unknown key \"" + std::string(key) + "\" (an object has " + kObjectKeys +
                     ", or is a placed template)");
        }
    }
    // Components before children, so created hooks follow the order the file is read in.
    if (const JsonValue* comps = o.Find("components")) AddComponents(*comps, *obj, space, file, at);
    if (const JsonValue* children = o.Find("children")) {
        if (!children->IsArray()) ThrowLoadError(file, Under(at, "children"), "expected an array of objects");
        // Deep enough for any level; a deeper tree is damaged data, not a reason to overflow the stack.
        if (++depth_ > static_cast<int>(kMaxObjectDepth)) {
            ThrowLoadError(file, Under(at, "children"),
                           "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        // A root's children are built at depth 1. Placed templates do not reset the count, so
        // nesting adds up across them.
        for (size_t i = 0; i < children->Size(); ++i) {
            BuildObject((*children)[i], obj, space, file, Place(&at, "children", i));
        }
        --depth_;
    }
    return obj;
}

// Components are created at once in list order, but only "type" and "enabled" are read here. The
// other fields may refer to objects that are not built yet.
void SceneBuilder::AddComponents(const JsonValue& list, SceneObject& obj, const IdSpace& space,
                                 const std::string& file, const JsonPlace& at) {
    if (!list.IsArray()) ThrowLoadError(file, Under(at, "components"), "expected an array of components");
    obj.ReserveComponents(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) {
        const JsonValue& c = list[i];
        const JsonPlace& cat = Place(&at, "components", i);
        if (!c.IsObject())
            ThrowLoadError(file, cat.Text(), "expected a component {\"type\": \"ClassName\", ...}");
        const JsonValue* type = c.Find("type");
        if (!type || !type->IsText())
            ThrowLoadError(file, cat.Text(), "a component needs \"type\": \"ClassName\"");
        const std::string_view typeName = type->Text();
        const ClassDesc* desc = ClassRegistry::Get().Find(typeName);
        if (!desc)
            ThrowLoadError(file, Under(cat, "type"),
                           "unknown component type \"" + std::string(typeName) + "\"");
        if (!desc->create)
            ThrowLoadError(file, Under(cat, "type"),
                           std::string(typeName) + " cannot be created from level data");
        Component* comp = obj.AddComponent(*desc);
        if (const JsonValue* enabled = c.Find("enabled")) {
            if (!enabled->IsBool()) ThrowLoadError(file, Under(cat, "enabled"), "expected true or false");
            comp->SetEnabled(enabled->Bool());
        }
        // All of these are addresses, so the JSON, the id space, the file name and the place must
        // stay put until Fill is done.
        pending_.push_back({comp, &c, &space, &file, &cat});
    }
}

// The template is built first as it stands, then the placement's own keys, its "ids" and its
// "overrides" are applied in that order. `space` belongs to the placing file, so ids given here
// can be referred to from that file.
SceneObject* SceneBuilder::PlaceTemplate(const JsonValue& o, SceneObject* parent, IdSpace& space,
                                         const std::string& file, const JsonPlace& at) {
    const JsonValue& which = *o.Find("template");
    if (!which.IsText())
        ThrowLoadError(file, Under(at, "template"),
                       "expected a template resource path, got " + JsonExcerpt(which));
    std::shared_ptr<const JsonTemplate> t;
    try {
        // A LoadError already names its place and passes unchanged; any other Error is reported at
        // this placement's "template" key.
        t = TemplateStore::Get().Load(std::string(which.Text()));
    } catch (const LoadError&) {
        throw;
    } catch (const Error& e) {
        ThrowLoadError(file, Under(at, "template"), e.what());
    }
    keepAlive_.push_back(t);
    SceneObject* root = Expand(t->Data(), parent);
    // The placement's own keys act on the instance's root, in the scene's id space.
    // Members stay in key order, as an object's members are.
    std::vector<JsonMember> rootKeys;
    // "components" and "children" are refused here. Without "components", ApplyOverride queues no
    // fill that would point into the temporary object made below.
    for (const JsonMember& m : o.Members()) {
        const std::string_view key = m.key;
        if (key == "template" || key == "overrides" || key == "ids") continue;
        if (key == "id")
            RegisterId(m.value, *root, space, file, Place(&at, key));
        else if (key == "name" || key == "tag" || key == "active" || key == "position" || key == "rotation" ||
                 key == "scale")
            rootKeys.push_back(m);
        else
            ThrowLoadError(
                file, Under(at, key),
                "unknown key \"" + std::string(key) + "\" (a placed template has " + kPlacementKeys + ")");
    }
    // The override only carries plain values; errors still name the placement's path.
    ApplyOverride(JsonValue::MakeObject(rootKeys.data(), rootKeys.size()), *root, space, file, at);
    // Handled before the overrides, which may rename children, so these paths use the names the
    // template's build left.
    if (const JsonValue* ids = o.Find("ids")) {
        const JsonPlace& iat = Place(&at, "ids");
        if (!ids->IsObject()) ThrowLoadError(file, iat.Text(), "expected {\"child/path\": id, ...}");
        for (const JsonMember& m : ids->Members()) {
            const std::string childPath(m.key);
            SceneObject* child = root->FindChild(childPath);
            if (!child) {
                ThrowLoadError(file, Under(iat, m.key),
                               "the template \"" + t->Name() + "\" has no child \"" + childPath + "\"");
            }
            RegisterId(m.value, *child, space, file, Place(&iat, m.key));
        }
    }
    if (const JsonValue* overrides = o.Find("overrides")) {
        if (!overrides->IsArray())
            ThrowLoadError(file, Under(at, "overrides"), "expected an array of overrides");
        // Applied in list order: once an override has renamed a child, later paths must use the
        // new name.
        for (size_t i = 0; i < overrides->Size(); ++i) {
            ApplyOverride((*overrides)[i], *root, space, file, Place(&at, "overrides", i));
        }
    }
    return root;
}

// Serves both the placement's own keys, which carry no path and act on the root, and each entry of
// "overrides". Plain keys take effect at once, component fields wait for Fill.
void SceneBuilder::ApplyOverride(const JsonValue& ov, SceneObject& root, IdSpace& space,
                                 const std::string& file, const JsonPlace& at) {
    if (!ov.IsObject())
        ThrowLoadError(file, at.Text(), "expected an override {\"path\": \"Child/Name\", ...}");
    SceneObject* target = &root;
    if (const JsonValue* p = ov.Find("path")) {
        if (!p->IsText()) ThrowLoadError(file, Under(at, "path"), "expected a child path text");
        const std::string childPath(p->Text());
        if (!childPath.empty()) target = root.FindChild(childPath);
        if (!target)
            ThrowLoadError(file, Under(at, "path"), "the template has no child \"" + childPath + "\"");
    }
    Context& ctx = *ctx_;
    // Building the instance left the context pointing elsewhere. References in override values are
    // looked up among the placing file's ids, not the template's.
    ctx.At(file, at, &space);
    for (const JsonMember& m : ov.Members()) {
        const std::string_view key = m.key;
        const JsonValue& v = m.value;
        if (key == "path") continue;
        PathScope scope(ctx, ".", key);
        if (ApplyObjectKey(key, v, *target, ctx)) {
            continue;
        } else if (key == "components") {
            if (!v.IsArray()) ctx.Fail("expected an array of component overrides");
            for (size_t i = 0; i < v.Size(); ++i) {
                const JsonValue& c = v[i];
                const JsonPlace& cat = Place(&at, "components", i);
                const JsonValue* type = c.Find("type");
                if (!type || !type->IsText())
                    ThrowLoadError(file, cat.Text(), "an override needs \"type\": \"ClassName\"");
                const ClassDesc* desc = ClassRegistry::Get().Find(type->Text());
                if (!desc)
                    ThrowLoadError(file, Under(cat, "type"), "unknown component type " + JsonExcerpt(*type));
                // The first component that is of the named class, or derived from it, is taken; a
                // second one of the same class cannot be reached.
                Component* found = nullptr;
                for (const auto& comp : target->Components()) {
                    if (comp->Class() && comp->Class()->IsA(desc)) {
                        found = comp.get();
                        break;
                    }
                }
                if (!found) {
                    ThrowLoadError(
                        file, cat.Text(),
                        "\"" + target->Name() + "\" has no " + desc->name + " component to override");
                }
                // Queued behind the template's own entry for this component, so its values are
                // written last. If the template sets a field to 10 and the override to 20, Fill
                // writes 10, then 20. With nested placements the outermost wins for the same
                // reason.
                pending_.push_back({found, &c, &space, &file, &cat});
            }
        } else {
            ctx.Fail("unknown key \"" + std::string(key) + "\" (an override has " + kOverrideKeys + ")");
        }
    }
}

// Works strictly in queue order and leaves pending_ filled, so Components() can still be read
// afterwards.
void SceneBuilder::Fill() {
    Context& ctx = *ctx_;
    for (const PendingFill& p : pending_) {
        if (p.data->Size() <= 1) continue;  // only "type"
        ctx.At(*p.file, *p.place, p.space);
        // The component's actual class, so an override that names a base class may still set
        // fields of the derived one.
        const ClassDesc* desc = p.component->Class();
        for (const JsonMember& m : p.data->Members()) {
            const std::string_view key = m.key;
            if (key == "type" || key == "enabled") continue;
            PathScope scope(ctx, ".", key);
            const FieldDesc* field = desc->FindField(key);
            // Fail must not return, since `field` is used right after.
            if (!field) ctx.Fail("unknown field \"" + std::string(key) + "\" of " + desc->name);
            try {
                field->read(*p.component, m.value, ctx);
            } catch (const LoadError&) {
                throw;
            } catch (const Error& e) {
                ctx.Fail(e.what());
            }
        }
    }
}

// In the error about depth the refused template is absent, as its name joins chain_ only after
// that check.
std::string SceneBuilder::TemplateChain() const {
    std::string text;
    for (const std::string& name : chain_) text += (text.empty() ? "" : " > ") + name;
    return text;
}

void SceneBuilder::Discard() {
    // One pass over the root list for the whole failed load, not a search per object.
    Engine::Get().DestroyRoots(created_);
    // With the count, depth and queue emptied too, nothing here points at a destroyed object and
    // the object limit starts afresh.
    created_.clear();
    objects_ = 0;
    roots_.clear();
    depth_ = 0;
    pending_.clear();
}

}  // namespace qv
