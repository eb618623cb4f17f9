/*
 * Lights a statue on its first touch and hands it to Persistency as the place to respawn. The
 * active state of the child "shine" is the only record that it was reached, so OnTriggerEnter and
 * SetChecked meet through it.
 */
#include "gameplay/Checkpoint.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Feedback.h"
#include "gameplay/Persistency.h"

void Checkpoint::Start() {
    shine = Owner().FindChild("shine");
    qv::SceneObject* effect = Owner().FindChild("particle");
    particle = effect ? effect->GetComponent<qv::ParticleSystem>() : nullptr;
    audio = Owner().GetComponent<qv::AudioSource>();
}

void Checkpoint::OnTriggerEnter(qv::Collider&) {
    // Walking back through an earlier statue ends here, so the checkpoint does not move back to
    // it.
    if (shine->ActiveSelf()) return;
    shine->SetActive(true);
    particle->Play();
    audio->Play();
    const qv::Vec3 at = Owner().Position();
    qv::Feedback::Get().Glow(at + qv::Vec3{0, 2.2f, -0.8f}, {1, 0.85f, 0.45f, 1}, 4, 1.6f);
    qv::Feedback::Get().Puff(at + qv::Vec3{0, 2.2f, 0}, {1, 0.9f, 0.55f, 0.9f}, 6, 0.8f);
    Persistency::SetCheckpoint(&Owner());
}

void Checkpoint::SetChecked() {
    if (qv::SceneObject* s = Owner().FindChild("shine")) s->SetActive(true);
}

void Checkpoint::Describe(qv::ClassInfo<Checkpoint>& c) {
    c.Method("SetChecked", &Checkpoint::SetChecked);
}
