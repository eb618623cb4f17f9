#include "gameplay/Swingaxe.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/MechanismChecks.h"
#include "gameplay/Need.h"

void Swingaxe::Start() {
    joint = &gameplay::Need<qv::HingeJoint>(Owner());
    forth = joint->spring;
    back = forth;
    back.targetPosition = -forth.targetPosition;
}

void Swingaxe::Update() {
    const float target = joint->spring.targetPosition;
    const float angle = joint->Angle();
    if (target > 0) {
        if (angle > target) {
            joint->spring = back;
            gameplay::Need<qv::AudioSource>(Owner()).PlayDelayed(kSoundDelay);
        }
    } else if (angle < target) {
        joint->spring = forth;
        gameplay::Need<qv::AudioSource>(Owner()).PlayDelayed(kSoundDelay);
    }
}

void Swingaxe::Describe(qv::ClassInfo<Swingaxe>& c) {
    c.Check(&gameplay::CheckSwingaxeHinge);
}
