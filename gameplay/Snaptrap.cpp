/*
 * Switches a kill object on together with the default animation and off again, with both methods
 * registered by name for callers that hold only the name.
 */
#include "gameplay/Snaptrap.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "gameplay/Need.h"

void Snaptrap::Snap() {
    qv::Animation& anim = gameplay::Need<qv::Animation>(Owner());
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
