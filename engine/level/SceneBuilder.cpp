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
constexpr const char* kObjectKeys = "id, name, tag, active, position, rotation, scale, components, children";
constexpr const char* kPlacementKeys =
    "template, id, name, tag, active, position, rotation, scale, ids, overrides";
constexpr const char* kOverrideKeys = "path, name, tag, active, position, rotation, scale, components";

// JoinPath(base, member + "[i]") in one allocation: every object and component has its path.
std::string Indexed(const std::string& base, const char* member, size_t i) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, i);
    (void)ec;
    std::string out;
    out.reserve(base.size() + std::strlen(member) + 4 + static_cast<std::size_t>(end - digits));
    out += base;
    if (!base.empty()) out += '.';
    out += member;
    out += '[';
    out.append(digits, end);
    out += ']';
    return out;
}

}  // namespace

SceneBuilder::SceneBuilder() : ctx_(std::make_unique<Context>(*this)) {}
SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::BuildScene(const JsonValue& doc, const std::string& file) {
    const std::string& f = files_.emplace_back(file);
    if (!doc.IsObject()) ThrowLoadError(f, "", "a scene file holds {\"objects\": [...]}");
    for (const JsonMember& m : doc.Members()) {
        if (m.key != "objects")
            ThrowLoadError(f, std::string(m.key), "unknown key (a scene file holds \"objects\")");
    }
    const JsonValue* objects = doc.Find("objects");
    if (!objects) return;
    if (!objects->IsArray()) ThrowLoadError(f, "objects", "expected an array of objects");
    LoadWeight weight(kMaxObjects);
    size_t total = 0, heaviest = 0;
    LoadWeight::Result worst;
    for (size_t i = 0; i < objects->Size() && total <= kMaxObjects; ++i) {
        LoadWeight::Result w = weight.Weigh((*objects)[i]);
        total += w.objects;
        if (w.objects > worst.objects) {
            heaviest = i;
            worst = std::move(w);
        }
    }
    // One object that alone weighs most of it is where to look; otherwise it is the list's length.
    if (total > kMaxObjects)
        TooHeavy(f, worst.objects * 2 > kMaxObjects ? Indexed("", "objects", heaviest) : "objects", worst);
    IdSpace& space = spaces_.emplace_back();
    roots_.reserve(roots_.size() + objects->Size());
    for (size_t i = 0; i < objects->Size(); ++i) {
        roots_.push_back(BuildObject((*objects)[i], nullptr, space, f, Indexed("", "objects", i)));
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

SceneObject* SceneBuilder::BuildTemplate(const TemplateData& data, SceneObject* parent) {
    const LoadWeight::Result weight = LoadWeight(kMaxObjects).Weigh(*data.object);
    if (weight.objects > kMaxObjects) TooHeavy(data.file, data.basePath, weight);
    SceneObject* root = Expand(data, parent);
    if (!parent) roots_.push_back(root);
    return root;
}

SceneObject* SceneBuilder::Expand(const TemplateData& data, SceneObject* parent) {
    if (std::find(expanding_.begin(), expanding_.end(), data.file + "#" + data.basePath) !=
        expanding_.end()) {
        ThrowLoadError(data.file, data.basePath, "the template \"" + data.name + "\" places itself");
    }
    if (expanding_.size() >= kMaxTemplateChain) {
        ThrowLoadError(data.file, data.basePath,
                       "templates place templates more than " + std::to_string(kMaxTemplateChain) +
                           " deep (" + TemplateChain() + ")");
    }
    expanding_.push_back(data.file + "#" + data.basePath);
    chain_.push_back(data.name);
    IdSpace& space = spaces_.emplace_back();
    space.isTemplate = true;
    SceneObject* root = BuildObject(*data.object, parent, space, data.file, data.basePath);
    expanding_.pop_back();
    chain_.pop_back();
    return root;
}

namespace {
/// The keys an object and an override share: name, tag, active flag and local transform.
/// False for any other key.
bool ApplyObjectKey(std::string_view key, const JsonValue& v, SceneObject& obj, LoadContext& ctx) {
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

void SceneBuilder::RegisterId(const JsonValue& id, SceneObject& obj, IdSpace& space, const std::string& file,
                              const std::string& path) {
    if (!id.IsInteger()) ThrowLoadError(file, path, "expected a whole number id, got " + JsonExcerpt(id));
    auto [it, fresh] = space.ids.try_emplace(id.Signed(), IdSpace::Entry{&obj, path});
    if (!fresh)
        ThrowLoadError(file, path, "duplicate id " + JsonExcerpt(id) + " (also at " + it->second.path + ")");
}

SceneObject* SceneBuilder::BuildObject(const JsonValue& o, SceneObject* parent, IdSpace& space,
                                       const std::string& file, const std::string& path) {
    if (!o.IsObject())
        ThrowLoadError(file, path, "expected an object {\"name\": ...}, got " + JsonExcerpt(o));
    if (o.Contains("template")) return PlaceTemplate(o, parent, space, file, path);
    const JsonValue* name = o.Find("name");
    if (name && !name->IsText())
        ThrowLoadError(file, JoinPath(path, "name"), "expected a text, got " + JsonExcerpt(*name));
    // Weighing should have refused such a load before it began; this holds whatever it missed.
    if (++objects_ > kMaxObjects) {
        ThrowLoadError(file, path,
                       "one load may create at most " + std::to_string(kMaxObjects) + " objects" +
                           (chain_.empty() ? std::string() : " (templates: " + TemplateChain() + ")"));
    }
    SceneObject* obj = Engine::Get().CreateObject(name ? std::string(name->Text()) : "Object", parent);
    if (depth_ == 0) created_.emplace_back(obj);
    Context& ctx = *ctx_;
    ctx.At(file, path, &space);
    for (const JsonMember& m : o.Members()) {
        const std::string_view key = m.key;
        if (key == "name" || key == "components" || key == "children") continue;
        PathScope scope(ctx, ".", key);
        if (key == "id") {
            RegisterId(m.value, *obj, space, file, ctx.Path());
        } else if (!ApplyObjectKey(key, m.value, *obj, ctx)) {
            ctx.Fail("unknown key \"" + std::string(key) + "\" (an object has " + kObjectKeys +
                     ", or is a placed template)");
        }
    }
    // Components before children, so created hooks follow the order the file is read in.
    if (const JsonValue* comps = o.Find("components")) AddComponents(*comps, *obj, space, file, path);
    if (const JsonValue* children = o.Find("children")) {
        if (!children->IsArray())
            ThrowLoadError(file, JoinPath(path, "children"), "expected an array of objects");
        // Deep enough for any level; a deeper tree is damaged data, not a reason to overflow the stack.
        if (++depth_ > static_cast<int>(kMaxObjectDepth)) {
            ThrowLoadError(file, JoinPath(path, "children"),
                           "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
        for (size_t i = 0; i < children->Size(); ++i) {
            BuildObject((*children)[i], obj, space, file, Indexed(path, "children", i));
        }
        --depth_;
    }
    return obj;
}

void SceneBuilder::AddComponents(const JsonValue& list, SceneObject& obj, const IdSpace& space,
                                 const std::string& file, const std::string& path) {
    if (!list.IsArray())
        ThrowLoadError(file, JoinPath(path, "components"), "expected an array of components");
    for (size_t i = 0; i < list.Size(); ++i) {
        const JsonValue& c = list[i];
        std::string cpath = Indexed(path, "components", i);
        if (!c.IsObject()) ThrowLoadError(file, cpath, "expected a component {\"type\": \"ClassName\", ...}");
        const JsonValue* type = c.Find("type");
        if (!type || !type->IsText())
            ThrowLoadError(file, cpath, "a component needs \"type\": \"ClassName\"");
        const std::string_view typeName = type->Text();
        const ClassDesc* desc = ClassRegistry::Get().Find(typeName);
        if (!desc)
            ThrowLoadError(file, JoinPath(cpath, "type"),
                           "unknown component type \"" + std::string(typeName) + "\"");
        if (!desc->create)
            ThrowLoadError(file, JoinPath(cpath, "type"),
                           std::string(typeName) + " cannot be created from level data");
        Component* comp = obj.AddComponent(*desc);
        if (const JsonValue* enabled = c.Find("enabled")) {
            if (!enabled->IsBool())
                ThrowLoadError(file, JoinPath(cpath, "enabled"), "expected true or false");
            comp->SetEnabled(enabled->Bool());
        }
        pending_.push_back({comp, &c, &space, &file, std::move(cpath)});
    }
}

SceneObject* SceneBuilder::PlaceTemplate(const JsonValue& o, SceneObject* parent, IdSpace& space,
                                         const std::string& file, const std::string& path) {
    const JsonValue& which = *o.Find("template");
    const std::string tpath = JoinPath(path, "template");
    if (!which.IsText())
        ThrowLoadError(file, tpath, "expected a template resource path, got " + JsonExcerpt(which));
    std::shared_ptr<const JsonTemplate> t;
    try {
        t = TemplateStore::Get().Load(std::string(which.Text()));
    } catch (const LoadError&) {
        throw;
    } catch (const Error& e) {
        ThrowLoadError(file, tpath, e.what());
    }
    keepAlive_.push_back(t);
    SceneObject* root = Expand(t->Data(), parent);
    // The placement's own keys act on the instance's root, in the scene's id space.
    // Members stay in key order, as an object's members are.
    std::vector<JsonMember> rootKeys;
    for (const JsonMember& m : o.Members()) {
        const std::string_view key = m.key;
        if (key == "template" || key == "overrides" || key == "ids") continue;
        if (key == "id")
            RegisterId(m.value, *root, space, file, JoinPath(path, std::string(key)));
        else if (key == "name" || key == "tag" || key == "active" || key == "position" || key == "rotation" ||
                 key == "scale")
            rootKeys.push_back(m);
        else
            ThrowLoadError(
                file, JoinPath(path, std::string(key)),
                "unknown key \"" + std::string(key) + "\" (a placed template has " + kPlacementKeys + ")");
    }
    // The override only carries plain values; errors still name the placement's path.
    ApplyOverride(JsonValue::MakeObject(rootKeys.data(), rootKeys.size()), *root, space, file, path);
    if (const JsonValue* ids = o.Find("ids")) {
        const std::string ipath = JoinPath(path, "ids");
        if (!ids->IsObject()) ThrowLoadError(file, ipath, "expected {\"child/path\": id, ...}");
        for (const JsonMember& m : ids->Members()) {
            const std::string childPath(m.key);
            SceneObject* child = root->FindChild(childPath);
            if (!child) {
                ThrowLoadError(file, JoinPath(ipath, childPath),
                               "the template \"" + t->Name() + "\" has no child \"" + childPath + "\"");
            }
            RegisterId(m.value, *child, space, file, JoinPath(ipath, childPath));
        }
    }
    if (const JsonValue* overrides = o.Find("overrides")) {
        const std::string opath = JoinPath(path, "overrides");
        if (!overrides->IsArray()) ThrowLoadError(file, opath, "expected an array of overrides");
        for (size_t i = 0; i < overrides->Size(); ++i) {
            ApplyOverride((*overrides)[i], *root, space, file, Indexed(path, "overrides", i));
        }
    }
    return root;
}

void SceneBuilder::ApplyOverride(const JsonValue& ov, SceneObject& root, IdSpace& space,
                                 const std::string& file, const std::string& path) {
    if (!ov.IsObject()) ThrowLoadError(file, path, "expected an override {\"path\": \"Child/Name\", ...}");
    SceneObject* target = &root;
    if (const JsonValue* p = ov.Find("path")) {
        if (!p->IsText()) ThrowLoadError(file, JoinPath(path, "path"), "expected a child path text");
        const std::string childPath(p->Text());
        if (!childPath.empty()) target = root.FindChild(childPath);
        if (!target)
            ThrowLoadError(file, JoinPath(path, "path"), "the template has no child \"" + childPath + "\"");
    }
    Context& ctx = *ctx_;
    ctx.At(file, path, &space);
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
                std::string cpath = Indexed(path, "components", i);
                const JsonValue* type = c.Find("type");
                if (!type || !type->IsText())
                    ThrowLoadError(file, cpath, "an override needs \"type\": \"ClassName\"");
                const ClassDesc* desc = ClassRegistry::Get().Find(type->Text());
                if (!desc)
                    ThrowLoadError(file, JoinPath(cpath, "type"),
                                   "unknown component type " + JsonExcerpt(*type));
                Component* found = nullptr;
                for (const auto& comp : target->Components()) {
                    if (comp->Class() && comp->Class()->IsA(desc)) {
                        found = comp.get();
                        break;
                    }
                }
                if (!found) {
                    ThrowLoadError(
                        file, cpath,
                        "\"" + target->Name() + "\" has no " + desc->name + " component to override");
                }
                pending_.push_back({found, &c, &space, &file, cpath});
            }
        } else {
            ctx.Fail("unknown key \"" + std::string(key) + "\" (an override has " + kOverrideKeys + ")");
        }
    }
}

void SceneBuilder::Fill() {
    Context& ctx = *ctx_;
    for (const PendingFill& p : pending_) {
        if (p.data->Size() <= 1) continue;  // only "type"
        ctx.At(*p.file, p.path, p.space);
        const ClassDesc* desc = p.component->Class();
        for (const JsonMember& m : p.data->Members()) {
            const std::string_view key = m.key;
            if (key == "type" || key == "enabled") continue;
            PathScope scope(ctx, ".", key);
            const FieldDesc* field = desc->FindField(key);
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

std::string SceneBuilder::TemplateChain() const {
    std::string text;
    for (const std::string& name : chain_) text += (text.empty() ? "" : " > ") + name;
    return text;
}

void SceneBuilder::Discard() {
    // One pass over the root list for the whole failed load, not a search per object.
    Engine::Get().DestroyRoots(created_);
    created_.clear();
    objects_ = 0;
    roots_.clear();
    depth_ = 0;
    pending_.clear();
}

}  // namespace qv
