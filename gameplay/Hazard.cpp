#include "gameplay/Hazard.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"

void Hazard::Trigger() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    Death->SetActive(true);
    anim.Play();
    audio.Play();
}

void Hazard::Finish() {
    Death->SetActive(false);
    // A Trigger from outside during the rest ends in a Finish of its own: one pending call is
    // the whole chain, or every such Trigger would add another repeating chain.
    if (!IsInvoking("Trigger")) Invoke("Trigger", period);
}

void Hazard::Describe(qv::ClassInfo<Hazard>& c) {
    c.RequiredField("Death", &Hazard::Death);
    c.Field("period", &Hazard::period);
    c.Method("Trigger", &Hazard::Trigger);
    c.Method("Finish", &Hazard::Finish);
}
