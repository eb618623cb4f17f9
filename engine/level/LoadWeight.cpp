/*
 * Counts the objects a level tree would build, templates included, without building them. Object
 * and Template call each other down the tree, and finished templates are remembered by pointer, so
 * repeated placements are not walked again. Each walk also notes its heaviest template, and Weigh
 * follows those notes to name the chain behind the count.
 */
#include "engine/level/LoadWeight.h"

#include "engine/level/JsonTemplate.h"
#include "engine/level/SceneBuilder.h"

namespace qv {

LoadWeight::Result LoadWeight::Weigh(const JsonValue& object) {
    Heaviest heaviest;
    Result result;
    result.objects = Object(object, 0, 0, heaviest);
    // Goes from the heaviest template to the heaviest one inside it, until one places no other.
    // The size bound ends the loop in any case.
    for (const Heaviest* h = &heaviest; h->t && result.chain.size() < SceneBuilder::kMaxTemplateChain;) {
        result.chain.push_back(h->path);
        const auto it = memo_.find(h->t);
        if (it == memo_.end()) break;
        h = &it->second.heaviest;
    }
    return result;
}

size_t LoadWeight::Object(const JsonValue& o, size_t level, size_t chain, Heaviest& heaviest) {
    // Deeper than the builder goes, nothing more is built: it stops with its own error.
    if (!o.IsObject() || level > SceneBuilder::kMaxObjectDepth) return 0;
    if (const JsonValue* which = o.Find("template")) {
        if (!which->IsText()) return 0;
        const JsonTemplate* t = nullptr;
        const std::string path(which->Text());
        const size_t objects = Template(path, level, chain, t);
        // The strict comparison keeps the first of two equally heavy templates.
        if (t && objects > heaviest.objects) heaviest = {objects, path, t};
        return objects;
    }
    // Starts with the object itself: with two childless children the count is 1 + 1 + 1 = 3.
    size_t objects = 1;
    if (const JsonValue* children = o.Find("children"); children && children->IsArray()) {
        for (const JsonValue& child : children->Items()) {
            objects = Add(objects, Object(child, level + 1, chain, heaviest));
            // Past the limit the exact number no longer matters, so the remaining siblings are
            // skipped and the count is a lower bound.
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
    // A busy entry is a template still being walked further up, so it contains itself: counting it
    // as 0 ends the recursion.
    if (const auto it = memo_.find(t); it != memo_.end()) return it->second.busy ? 0 : it->second.objects;
    memo_[t].busy = true;
    Heaviest heaviest;
    const size_t objects = Object(*loaded->Data().object, level, chain + 1, heaviest);
    memo_[t] = Memo{objects, heaviest, false};
    return objects;
}

}  // namespace qv
