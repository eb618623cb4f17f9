/*
 * Filters trigger entries by CharacterMover, so other bodies pass without effect, and requests the
 * load by level name.
 */
#include "gameplay/NextLevel.h"

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "gameplay/CharacterMover.h"

void NextLevel::OnTriggerEnter(qv::Collider& other) {
    if (other.Owner().GetComponent<CharacterMover>()) GetEngine().RequestLoad(nextLevelName);
}

void NextLevel::Describe(qv::ClassInfo<NextLevel>& c) {
    c.Field("nextLevelName", &NextLevel::nextLevelName);
}
