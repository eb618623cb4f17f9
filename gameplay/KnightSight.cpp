/*
 * Passes a skeleton's entry on to the parent's CharacterMover as an attack; other bodies are
 * ignored. Start must run first, since it fills `player`.
 */
#include "gameplay/KnightSight.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Skeletton.h"

void KnightSight::Start() {
    player = &Owner().RequireParent().Require<CharacterMover>();
}

void KnightSight::OnTriggerEnter(qv::Collider& other) {
    if (other.Owner().GetComponent<Skeletton>()) player->Attack();
}

void KnightSight::Describe(qv::ClassInfo<KnightSight>&) {}
