#include "gameplay/MusicManager.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "engine/anim/AudioSource.h"

void MusicManager::Start() {
    if (Instance && Instance.Get() != this) {
        GetEngine().Destroy(&Owner());  // the music already plays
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
