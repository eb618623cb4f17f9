#pragma once
/// "CanvasGroup": fades and gates a whole subtree of the canvas. Alphas multiply down the tree;
/// any group with `interactable` clear makes the buttons below it non-interactive; any group
/// with `blocksRaycasts` clear lets the pointer pass through everything below it.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

#include <vector>

namespace qv {

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    CanvasGroup();
    ~CanvasGroup() override;
    CanvasGroup(const CanvasGroup&) = delete;
    CanvasGroup& operator=(const CanvasGroup&) = delete;
    /// Every group alive in the process, attached or not, in no particular order.
    static const std::vector<CanvasGroup*>& Alive();

    /// Product of the alphas of every enabled group on `object` and above it (1 when none).
    static float EffectiveAlpha(const SceneObject& object);
    /// False when an enabled group on `object` or above it is not interactable.
    static bool AllowsInteraction(const SceneObject& object);
    /// False when an enabled group on `object` or above it does not block raycasts.
    static bool AllowsRaycasts(const SceneObject& object);

    static void Describe(ClassInfo<CanvasGroup>& c);
};

}  // namespace qv
