#include "engine/ui/CanvasGroup.h"

#include "engine/SceneObject.h"

namespace qv {

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float a = 1;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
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
