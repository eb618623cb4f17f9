/*
 * Ties the anim component class names to their types and the clip asset kind names to their loader
 * functions.
 */
#include "engine/anim/Anim.h"

#include "engine/Assets.h"

namespace qv {

void RegisterAnimClasses(ClassRegistry& r) {
    if (!r.BeginModule("anim")) return;
    r.Register<Animation>("Animation");
    r.Register<AudioSource>("AudioSource");
    r.Register<ParticleSystem>("ParticleSystem");
    Assets::RegisterKind("AnimationClip", &LoadAnimationClipAsset);
    Assets::RegisterKind("AudioClip", &LoadAudioClipAsset);
}

}  // namespace qv
