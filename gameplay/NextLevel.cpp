#include "gameplay/NextLevel.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/MusicManager.h"

void NextLevel::OnTriggerEnter(qv::Collider& other) {
    if (!other.Owner().GetComponent<CharacterMover>()) return;
    GetEngine().RequestLoad(nextLevelName);
    // The exit's own objects go with the load; the music's player stays and carries the sound.
    MusicManager* music = MusicManager::Instance.Get();
    auto* player = music ? music->Owner().GetComponent<qv::AudioSource>() : nullptr;
    if (sound && player && player->IsActiveAndEnabled()) player->PlayOneShot(sound);
}

void NextLevel::Describe(qv::ClassInfo<NextLevel>& c) {
    c.Field("nextLevelName", &NextLevel::nextLevelName);
    c.Field("sound", &NextLevel::sound);
}
