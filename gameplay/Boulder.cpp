/*
 * Sets the rigid body spinning about z once, in Start; nothing here touches the spin again.
 */
#include "gameplay/Boulder.h"

#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/Need.h"

void Boulder::Start() {
    gameplay::Need<qv::Rigidbody>(Owner()).SetAngularVelocity({0, 0, initialVelocity});
}

void Boulder::Describe(qv::ClassInfo<Boulder>& c) {
    c.Field("initialVelocity", &Boulder::initialVelocity);
}
