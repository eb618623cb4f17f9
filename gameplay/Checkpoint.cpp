#include "gameplay/Checkpoint.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/Persistency.h"

void Checkpoint::Start() {
    shine = Owner().FindChild("shine");
    qv::SceneObject* effect = Owner().FindChild("particle");
    particle = effect ? effect->GetComponent<qv::ParticleSystem>() : nullptr;
    audio = Owner().GetComponent<qv::AudioSource>();
}

void Checkpoint::OnTriggerEnter(qv::Collider&) {
    if (shine->ActiveSelf()) return;
    shine->SetActive(true);
    particle->Play();
    audio->Play();
    Persistency::SetCheckpoint(&Owner());
}

void Checkpoint::SetChecked() {
    if (qv::SceneObject* s = Owner().FindChild("shine")) s->SetActive(true);
}

void Checkpoint::Describe(qv::ClassInfo<Checkpoint>& c) {
    c.Method("SetChecked", &Checkpoint::SetChecked);
}
