/*
 * Gives the object's Rigidbody a single spin in Start, at a rate registered as level data.
 */
#include "gameplay/Boulder.h"

#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"

void Boulder::Start() {
    Owner().Require<qv::Rigidbody>().SetAngularVelocity({0, 0, initialVelocity});
}

void Boulder::Describe(qv::ClassInfo<Boulder>& c) {
    c.Field("initialVelocity", &Boulder::initialVelocity);
}
