/*
 * Reverses a hinge by swapping in one of two mirrored springs copied once in Start.
 */
#include "gameplay/Swingaxe.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/MechanismChecks.h"

void Swingaxe::Start() {
    joint = &Owner().Require<qv::HingeJoint>();
    forth = joint->spring;
    back = forth;
    back.targetPosition = -forth.targetPosition;
}

void Swingaxe::Update() {
    const float target = joint->spring.targetPosition;
    const float angle = joint->Angle();
    // The target's sign serves as the direction: with target 30, an angle of 31 installs -30, and
    // the next swap waits for an angle below -30.
    if (target > 0) {
        if (angle > target) {
            joint->spring = back;
            Owner().Require<qv::AudioSource>().PlayDelayed(kSoundDelay);
        }
    } else if (angle < target) {
        joint->spring = forth;
        Owner().Require<qv::AudioSource>().PlayDelayed(kSoundDelay);
    }
}

void Swingaxe::Describe(qv::ClassInfo<Swingaxe>& c) {
    c.Check(&gameplay::CheckSwingaxeHinge);
}
