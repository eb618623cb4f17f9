#include "engine/anim/Anim.h"

#include "engine/Assets.h"

namespace qv {

void RegisterAnimClasses() {
    ClassRegistry& r = ClassRegistry::Get();
    r.Ensure<Animation>("Animation");
    r.Ensure<AudioSource>("AudioSource");
    r.Ensure<ParticleSystem>("ParticleSystem");
    Assets::RegisterKind("AnimationClip", &LoadAnimationClipAsset);
    Assets::RegisterKind("AudioClip", &LoadAudioClipAsset);
}

}  // namespace qv
