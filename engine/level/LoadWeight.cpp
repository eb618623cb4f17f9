/*
 * Adds up the objects a JSON tree would create without creating one. Object counts an object and
 * its children and hands a placement to Template, which loads the template and walks its tree
 * through Object in turn. The count of a template stays in memo_ for the life of the LoadWeight,
 * so placing it again needs no second walk.
 */
#include "engine/level/LoadWeight.h"

#include "engine/level/JsonTemplate.h"
#include "engine/level/SceneBuilder.h"

namespace qv {

LoadWeight::Result LoadWeight::Weigh(const nlohmann::json& object) {
    Heaviest heaviest;
    Result result;
    result.objects = Object(object, 0, 0, heaviest);
    // Follows the heaviest placement from template to template through memo_. A template with no
    // counted placement has a null t, which ends the chain.
    for (const Heaviest* h = &heaviest; h->t && result.chain.size() < SceneBuilder::kMaxTemplateChain;) {
        result.chain.push_back(h->path);
        const auto it = memo_.find(h->t);
        if (it == memo_.end()) break;
        h = &it->second.heaviest;
    }
    return result;
}

size_t LoadWeight::Object(const nlohmann::json& o, size_t level, size_t chain, Heaviest& heaviest) {
    // Deeper than the builder goes, nothing more is built: it stops with its own error.
    if (!o.is_object() || level > SceneBuilder::kMaxObjectDepth) return 0;
    if (const auto which = o.find("template"); which != o.end()) {
        if (!which->is_string()) return 0;
        const JsonTemplate* t = nullptr;
        const size_t objects = Template(which->get<std::string>(), level, chain, t);
        // Strictly greater, so the first of equal placements stays and one that weighs 0 is not
        // named.
        if (t && objects > heaviest.objects) heaviest = {objects, which->get<std::string>(), t};
        return objects;
    }
    // An object that places a template of 4 objects twice counts 1 + 4 + 4 = 9; the placements add
    // nothing of their own.
    size_t objects = 1;
    if (const auto children = o.find("children"); children != o.end() && children->is_array()) {
        for (const nlohmann::json& child : *children) {
            objects = Add(objects, Object(child, level + 1, chain, heaviest));
            if (objects > limit_) break;
        }
    }
    return objects;
}

size_t LoadWeight::Template(const std::string& path, size_t level, size_t chain, const JsonTemplate*& t) {
    if (chain >= SceneBuilder::kMaxTemplateChain) return 0;
    std::shared_ptr<const JsonTemplate> loaded;
    try {
        loaded = TemplateStore::Get().Load(path);
    } catch (const std::exception&) {
        return 0;  // reported by the build, at the placement
    }
    t = loaded.get();
    if (const auto it = memo_.find(t); it != memo_.end()) return it->second.busy ? 0 : it->second.objects;
    // Set before the walk: a placement of t inside its own tree then finds this entry and returns
    // 0 instead of recursing without end.
    memo_[t].busy = true;
    Heaviest heaviest;
    const size_t objects = Object(*loaded->Data().object, level, chain + 1, heaviest);
    memo_[t] = Memo{objects, heaviest, false};
    return objects;
}

}  // namespace qv
