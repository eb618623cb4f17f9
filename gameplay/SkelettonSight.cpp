/*
 * Turns trigger callbacks into signals for the parent's skeleton, ignoring objects without a
 * CharacterMover. Start has to find that skeleton before a callback uses it.
 */
#include "gameplay/SkelettonSight.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Skeletton.h"

void SkelettonSight::Start() {
    bob = &Owner().RequireParent().Require<Skeletton>();
}

void SkelettonSight::OnTriggerEnter(qv::Collider& other) {
    if (!other.Owner().GetComponent<CharacterMover>()) return;
    bob->BeginAttack();
    lastPlayerPos = other.Owner().Position();
}

void SkelettonSight::OnTriggerStay(qv::Collider& other) {
    if (!other.Owner().GetComponent<CharacterMover>()) return;
    const qv::Vec3 at = other.Owner().Position();
    const qv::Vec3 d = at - lastPlayerPos;
    // The old position is kept here, so tiny steps add up until they count.
    if (qv::Dot(d, d) < kMovedTolerance) return;
    lastPlayerPos = at;
    bob->playerMoved = true;
}

void SkelettonSight::Describe(qv::ClassInfo<SkelettonSight>&) {}
