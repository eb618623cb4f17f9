#include "gameplay/MusicManager.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"

void MusicManager::Start() {
    if (Instance && Instance.Get() != this) {
        // The music already plays: one track runs unbroken through the menu and every level,
        // whatever clip a later scene's copy carries.
        GetEngine().Destroy(&Owner());
        return;
    }
    Instance = this;
    GetEngine().KeepAcrossLoads(&Owner());
    auto* music = Owner().GetComponent<qv::AudioSource>();
    if (!music) throw qv::Error("MusicManager on '" + Owner().Name() + "' has no AudioSource");
    music->Play();
}

void MusicManager::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void MusicManager::Describe(qv::ClassInfo<MusicManager>&) {}
