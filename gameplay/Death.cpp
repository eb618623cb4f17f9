/*
 * Turns a body's entry into the knight's death; bodies without a CharacterMover are ignored.
 */
#include "gameplay/Death.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"

void Death::OnTriggerEnter(qv::Collider& other) {
    if (auto* knight = other.Owner().GetComponent<CharacterMover>()) knight->Kill();
}

void Death::Describe(qv::ClassInfo<Death>&) {}
