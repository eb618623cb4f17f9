/*
 * Turns a touch of the sword volume into Kill() on the touched skeleton; other bodies are ignored.
 */
#include "gameplay/EnemyDeath.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/Skeletton.h"

void EnemyDeath::OnTriggerEnter(qv::Collider& other) {
    if (auto* skeleton = other.Owner().GetComponent<Skeletton>()) skeleton->Kill();
}

void EnemyDeath::Describe(qv::ClassInfo<EnemyDeath>&) {}
