/*
 * Reacts only to an object with a CharacterMover and leaves the win itself to that object's
 * "Victory" handler.
 */
#include "gameplay/Quorvel.h"

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"

void Quorvel::OnTriggerEnter(qv::Collider& other) {
    if (other.Owner().GetComponent<CharacterMover>()) GetEngine().SendMessage(other.Owner(), "Victory");
}

void Quorvel::Describe(qv::ClassInfo<Quorvel>&) {}
