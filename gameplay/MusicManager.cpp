#include "gameplay/MusicManager.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"

void MusicManager::Start() {
    if (Instance && Instance.Get() != this) {
        // The music already plays. A scene with a track of its own (the main menu's, the
        // levels') hands it over, so each part of the game has its own music while the same
        // track plays on unbroken from one level to the next.
        auto* mine = Owner().GetComponent<qv::AudioSource>();
        auto* playing = Instance->Owner().GetComponent<qv::AudioSource>();
        if (mine && playing && mine->clip && (!playing->clip || playing->clip->file != mine->clip->file)) {
            playing->SetClip(mine->clip);
            playing->Play();
        }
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
