#include "gameplay/Skeletton.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Feedback.h"
#include "gameplay/EffectEnd.h"

void Skeletton::Start() {
    anim = &Owner().Require<qv::Animation>();
    state = EnemyState::roaming;
    controller = &Owner().Require<qv::CharacterController>();
    playerMoved = false;
    resetFlag = false;
    if (!lookingLeft) Owner().Rotate(qv::Vec3::Up(), 180, qv::Space::Self);
}

void Skeletton::Update() {
    switch (state) {
        case EnemyState::roaming: {
            anim->CrossFade("walk", kFade);
            // No vertical part: a skeleton walks on over an edge as if the floor went on.
            const float dir = lookingLeft ? -1.0f : 1.0f;
            controller->Move({dir * speed * static_cast<float>(qv::Time().deltaTime), 0, 0});
            break;
        }
        case EnemyState::preAttack:
            if (!anim->IsPlaying()) Strike();
            break;
        case EnemyState::attack:
            if (!anim->IsPlaying()) {
                anim->CrossFade("post_attack", kFade);
                state = EnemyState::postAttack;  // first: a missing kill volume is one error, not one a frame
                death->SetActive(false);
            }
            break;
        case EnemyState::postAttack:
            if (!anim->IsPlaying()) {
                if (resetFlag) {
                    resetFlag = false;
                    state = EnemyState::roaming;
                } else {
                    state = EnemyState::wait;
                }
            }
            break;
        case EnemyState::wait:
            anim->CrossFade("idle", kFade);
            if (playerMoved) {
                BeginAttack();
                playerMoved = false;
            }
            // A reset found in the same frame beats the wind-up just begun.
            if (resetFlag) {
                resetFlag = false;
                state = EnemyState::roaming;
            }
            break;
    }
}

void Skeletton::BeginAttack() {
    if (state == EnemyState::postAttack) return;
    state = EnemyState::preAttack;
    anim->CrossFade("pre_attack", kFade);
}

void Skeletton::Strike() {
    state = EnemyState::attack;
    anim->CrossFade("attack", kFade);
    death->SetActive(true);
    Owner().Require<qv::AudioSource>().Play();
}

void Skeletton::Kill() {
    // Two solid colliders in the sword, or the sword and the wiring, may both kill in one frame.
    if (Owner().IsDestroyPending() || Owner().IsBeingDestroyed()) return;
    const qv::Vec3 at = Owner().Position();
    qv::Feedback::Get().Remains(Owner(), qv::Feedback::Fall::Heap, kRemainsSeconds);
    // Destroyed first (at the end of the frame): a broken effect template must not leave the
    // skeleton standing after the sword met it.
    GetEngine().Destroy(&Owner());
    qv::Feedback::Get().Shake(0.15f, 0.25f);
    qv::Feedback::Get().Flash({1, 0.95f, 0.8f, 0.2f}, 0.15f);
    qv::SceneObject* bones = EffectEnd::Play("BoneParticles", at);
    bones->Require<qv::AudioSource>().Play();
}

void Skeletton::TurnAround() {
    lookingLeft = !lookingLeft;
    Owner().Rotate(qv::Vec3::Up(), 180, qv::Space::Self);
}

void Skeletton::PlayerMovement() {
    playerMoved = true;
}

void Skeletton::ResetSkeletton() {
    resetFlag = true;
}

void Skeletton::Describe(qv::ClassInfo<Skeletton>& c) {
    c.RequiredField("death", &Skeletton::death);
    c.Field("lookingLeft", &Skeletton::lookingLeft);
    c.Field("speed", &Skeletton::speed);
    c.Method("BeginAttack", &Skeletton::BeginAttack);
    c.Method("Kill", &Skeletton::Kill);
    c.Method("TurnAround", &Skeletton::TurnAround);
    c.Method("PlayerMovement", &Skeletton::PlayerMovement);
    c.Method("ResetSkeletton", &Skeletton::ResetSkeletton);
}
