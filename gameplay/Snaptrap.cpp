/*
 * Arms and disarms a kill volume: Snap starts the clip without waiting for it, and the volume
 * stays on until Recover is called.
 */
#include "gameplay/Snaptrap.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"

void Snaptrap::Snap() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    death->SetActive(true);
    anim.Play();
}

void Snaptrap::Recover() {
    death->SetActive(false);
}

void Snaptrap::Describe(qv::ClassInfo<Snaptrap>& c) {
    c.RequiredField("death", &Snaptrap::death);
    c.Method("Snap", &Snaptrap::Snap);
    c.Method("Recover", &Snaptrap::Recover);
}
