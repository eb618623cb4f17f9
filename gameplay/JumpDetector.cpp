/*
 * Makes the knight jump on entry; Jump() itself may still refuse, for instance during a strike.
 */
#include "gameplay/JumpDetector.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"

void JumpDetector::OnTriggerEnter(qv::Collider& other) {
    if (auto* knight = other.Owner().GetComponent<CharacterMover>()) knight->Jump();
}

void JumpDetector::Describe(qv::ClassInfo<JumpDetector>&) {}
