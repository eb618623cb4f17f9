/*
 * Makes the player and its clip loader known by name, once per registry.
 */
#include "engine/anim/Anim.h"

#include "engine/Assets.h"

namespace qv {

void RegisterAnimClasses(ClassRegistry& r) {
    if (!r.BeginModule("anim")) return;
    r.Register<Animation>("Animation");
    Assets::RegisterKind("AnimationClip", &LoadAnimationClipAsset);
}

}  // namespace qv
