/*
 * Keeps a process-wide list of living canvas groups and answers what the groups on an object and
 * its ancestors add up to. The three queries climb from the object to its root and count only
 * enabled groups, so disabling a group lifts its effect on the whole subtree.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/SceneObject.h"

namespace qv {
namespace {
// Never freed: a component may outlive the statics when a process ends with its engine alive.
std::vector<CanvasGroup*>& AliveList() {
    static auto* list = new std::vector<CanvasGroup*>;
    return *list;
}
}  // namespace

CanvasGroup::CanvasGroup() {
    AliveList().push_back(this);
}

CanvasGroup::~CanvasGroup() {
    auto& list = AliveList();
    // The constructor adds every group exactly once and copying is deleted, so the search finds
    // this entry and erases one element.
    list.erase(std::find(list.begin(), list.end(), this));
}

const std::vector<CanvasGroup*>& CanvasGroup::Alive() {
    return AliveList();
}

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float a = 1;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            // Alphas of 0.5 on the object and 0.5 on its parent give 0.25; a disabled group leaves
            // the product unchanged.
            if (g->Enabled()) a *= g->alpha;
        }
    }
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (g->Enabled() && !g->interactable) return false;
        }
    }
    return true;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (g->Enabled() && !g->blocksRaycasts) return false;
        }
    }
    return true;
}

void CanvasGroup::Describe(ClassInfo<CanvasGroup>& c) {
    c.Field("alpha", &CanvasGroup::alpha);
    c.Field("interactable", &CanvasGroup::interactable);
    c.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace qv
