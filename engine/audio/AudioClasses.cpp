/*
 * Makes audio usable from level data by registering its component class and clip loader.
 */
#include "engine/audio/Audio.h"

#include "engine/Assets.h"

namespace qv {

void RegisterAudioClasses(ClassRegistry& r) {
    if (!r.BeginModule("audio")) return;
    r.Register<AudioSource>("AudioSource");
    Assets::RegisterKind("AudioClip", &LoadAudioClipAsset);
}

}  // namespace qv
