/*
 * Starts an effect from a template and attaches a component that polls it each Update until
 * nothing on it plays.
 */
#include "gameplay/EffectEnd.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"

qv::SceneObject* EffectEnd::Play(const std::string& name, qv::Vec3 at) {
    qv::SceneObject* effect = qv::Instantiate(qv::LoadTemplate(name), at, qv::Quat::Identity());
    if (auto* particles = effect->GetComponent<qv::ParticleSystem>()) particles->Play();
    effect->AddComponent<EffectEnd>();
    return effect;
}

void EffectEnd::Update() {
    // An effect with neither a particle system nor an audio source passes both loops and goes on
    // its first Update.
    for (const qv::ParticleSystem* p : Owner().GetComponents<qv::ParticleSystem>())
        if (p->IsPlaying()) return;
    for (const qv::AudioSource* a : Owner().GetComponents<qv::AudioSource>())
        if (a->IsPlaying()) return;
    GetEngine().Destroy(&Owner());
}
