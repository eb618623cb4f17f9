/*
 * Turns a skeleton around when it enters the trigger; a collider whose owner has no Skeletton
 * component is ignored.
 */
#include "gameplay/SkelettonBeacon.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "gameplay/Skeletton.h"

void SkelettonBeacon::OnTriggerEnter(qv::Collider& other) {
    if (auto* skeleton = other.Owner().GetComponent<Skeletton>()) skeleton->TurnAround();
}

void SkelettonBeacon::Describe(qv::ClassInfo<SkelettonBeacon>&) {}
