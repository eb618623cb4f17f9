/*
 * Turns input and gathered gravity into one displacement per Update, and lets the contacts
 * reported during that Move decide what the rest of the frame sees. OnControllerColliderHit
 * rewrites groundNormal, the velocities and the platform before the animation and sound steps read
 * them, so those steps must stay after the Move. previousHAxis and previousJumpVelocity are stored
 * late in the frame to expose changes against the last one. Jump, Attack, Kill and Victory arrive
 * from outside Update and act through this shared state: attacking stops the run and blocks other
 * clips, and victory ends Update at its first line.
 */
#include "gameplay/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Trace.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Feedback.h"
#include "engine/ui/Graphics.h"
#include "gameplay/DeathView.h"
#include "gameplay/EffectEnd.h"
#include "gameplay/EnemyDeath.h"
#include "gameplay/MovingPlatform.h"
#include "gameplay/Persistency.h"
#include "gameplay/Skeletton.h"
#include "interface/EndGame.h"
#include "interface/InGameScript.h"
#include "localisation/GTXTStorageLoc.h"

namespace {
const qv::Color kDust{0.78f, 0.7f, 0.56f, 0.7f};
}  // namespace

// Looked up afresh on each call; a knight without the component throws instead of handing out
// null.
qv::Animation& CharacterMover::Anim() const {
    auto* a = Owner().GetComponent<qv::Animation>();
    if (!a) throw qv::Error("The knight has no Animation");
    return *a;
}

qv::AudioSource& CharacterMover::Audio() const {
    auto* a = Owner().GetComponent<qv::AudioSource>();
    if (!a) throw qv::Error("The knight has no AudioSource");
    return *a;
}

bool CharacterMover::PointerRuns() {
    return qv::Input().pointerHeld && InGameScript::CanClick();
}

void CharacterMover::StopFootsteps() {
    qv::AudioSource& audio = Audio();
    // The footstep loop is recognised by its clip, so another clip on the same player runs on.
    if (audio.IsPlaying() && audio.clip == step) audio.Stop();
}

void CharacterMover::Start() {
    controller = Owner().GetComponent<qv::CharacterController>();
    // Starts as if standing: y of 1 keeps gravity off and lets Jump through until a contact or a
    // jump replaces it.
    groundNormal = {0, 1, 0};
    previousHAxis = 0;
    previousJumpVelocity = 0;
    attacking = false;
    victory = false;
    Audio().spatialBlend = 0;
}

void CharacterMover::Update() {
    if (victory) return;
    if (attacking) {
        // A leftover 1 would trip the early return in UpdateRunAnimation and keep "run" from
        // starting once the strike is over.
        previousHAxis = 0;
        // No other cross-fade starts during a strike, so an idle animation player means the strike
        // clip has ended.
        if (!Anim().IsPlaying()) {
            attacking = false;
            enemyDeath->Owner().SetActive(false);
        }
    }

    const float dt = static_cast<float>(qv::Time().deltaTime);
    float run = PointerRuns() ? 1.0f : qv::Input().horizontal;
    if (run < 0 || attacking) run = 0;  // the knight never runs left, nor while striking

    if (groundNormal.y <= kGravityNormalY) {
        // Gravity is gathered first and then applied, so the pull grows while airborne. With
        // gravity 10, dt 0.02 and a jump at 1, downVelocity goes 0.2, 0.4 and jumpVelocity 0.996,
        // 0.988.
        downVelocity += gravity * dt;
        jumpVelocity -= downVelocity * dt;
    }
    // The cap comes before the scaling by speed: maxFallSpeed 5 at speed 2 allows a fall of 10
    // units per second. Platform travel is added unscaled.
    jumpVelocity = std::max(jumpVelocity, -maxFallSpeed);

    qv::Vec3 displacement = qv::Vec3(run, jumpVelocity, 0) * dt * speed;
    if (const MovingPlatform* p = platform.Get()) displacement += p->direction * p->speed * dt;
    controller->Move(displacement);  // contacts arrive in OnControllerColliderHit meanwhile

    UpdateRunAnimation();
    UpdateMidAirAnimation();
    // A puff at the heels every few steps while running on the ground (drawn only).
    if (run > 0 && jumpVelocity == 0 && qv::Time().frameCount % 12 == 0)
        qv::Feedback::Get().Puff(Owner().Position(), kDust, 1, 0.35f);
    // Stores the pointer's run only, not the axis, and only after UpdateRunAnimation has used the
    // old value.
    previousHAxis = PointerRuns() ? 1.0f : 0.0f;
    previousJumpVelocity = jumpVelocity;
    StepAudio();
}

void CharacterMover::OnControllerColliderHit(const qv::ControllerHit& hit) {
    const qv::Vec3 n = hit.normal;
    groundNormal = n;
    if (n.y < 0 && jumpVelocity > 0) {
        jumpVelocity = 0;  // head against a ceiling; the gravity already gathered stays
    } else if (n.y >= kLandingNormalY && std::fabs(n.x) <= kLandingNormalX) {
        // A slope of 40 degrees along x (normal y 0.77, x 0.64) lands; one of 45 degrees (x 0.71)
        // does not. At 0.77 gravity still applies, and this reset keeps it from piling up while
        // contacts continue.
        jumpVelocity = 0;
        downVelocity = 0;
        // Only a knight that was falling at the end of last frame lands audibly; one already
        // standing has 0 here. Clearing previousHAxis lets "run" replace "fall" in this same
        // frame.
        if (previousJumpVelocity < 0) {
            previousHAxis = 0;
            Audio().PlayOneShot(land);
            qv::Feedback::Get().Puff(Owner().Position(), kDust, 5, 0.45f);
        }
    }
    // Every contact replaces the platform, so touching anything else drops it.
    platform = hit.object ? hit.object->GetComponent<MovingPlatform>() : nullptr;
}

void CharacterMover::Jump() {
    // A vertical wall, with normal y of 0, refuses the jump just as the zero normal left by the
    // previous jump does.
    if (attacking || groundNormal.y == 0) return;
    StopFootsteps();
    // Zero blocks a second jump and also switches gravity on, being below kGravityNormalY.
    groundNormal = qv::Vec3::Zero();
    downVelocity = 0;
    jumpVelocity = jumpImpulse;
    Anim().CrossFade("jump", kFade);
    Audio().PlayOneShot(jump);
}

void CharacterMover::Attack() {
    if (victory) return;
    Audio().Stop();
    // Update now holds the run at 0, but gravity and platform motion go on, so a strike in the air
    // still falls.
    attacking = true;
    Anim().CrossFade("attack", kFade);
    Audio().PlayOneShot(attack);
    enemyDeath->Owner().SetActive(true);
}

void CharacterMover::Kill() {
    if (victory) return;
    Invoke("OnDeath", kDeathDelay);
    qv::SceneObject* effect = EffectEnd::Play("Particles", Owner().Position());
    // Played by the effect, because the knight's own player goes inactive with it below.
    if (auto* audio = effect->GetComponent<qv::AudioSource>()) audio->PlayOneShot(death);
    gameplay::FollowWithCameras(gameplay::kDeathBurstName);  // the place of the death stays in view
    qv::Feedback::Get().Shake(0.35f, 0.5f);
    qv::Feedback::Get().Flash({1, 1, 1, 0.45f}, 0.3f);
    // Killed in the air (a pit) the body falls on; on the ground it comes down where it stood.
    const bool grounded = controller && controller->IsGrounded();
    qv::Feedback::Get().Remains(Owner(), grounded ? qv::Feedback::Fall::Flung : qv::Feedback::Fall::Plunge,
                                kRemainsSeconds);
    for (qv::SceneObject* o : GetEngine().FindAllWithTag("skeletton")) {
        if (auto* skeleton = o->GetComponent<Skeletton>()) skeleton->resetFlag = true;
    }
    Owner().SetActive(false);
}

void CharacterMover::OnDeath() {
    Persistency::OnDeath();
    GetEngine().Destroy(&Owner());
}

void CharacterMover::UpdateRunAnimation() {
    if (attacking) return;
    const qv::InputState& in = qv::Input();
    // "run" was already started by last frame's pointer, so it is not faded in again.
    if (previousHAxis > 0 && in.horizontal > 0 && in.pointerHeld) return;
    // The exact comparison works because a landing stores exactly 0.
    if (jumpVelocity != 0) return;
    if (in.horizontal > 0 || PointerRuns()) {
        Anim().CrossFade("run", kFade);
    } else {
        Anim().CrossFade("idle", kFade);
        StopFootsteps();
    }
}

void CharacterMover::UpdateMidAirAnimation() {
    // Needs the sign to flip within one frame, as from 0.02 to -0.01; a descent that starts from 0
    // keeps its current clip.
    if (!attacking && previousJumpVelocity > 0 && jumpVelocity < 0) Anim().CrossFade("fall", kFade);
}

void CharacterMover::StepAudio() {
    qv::AudioSource& audio = Audio();
    // Waits for the player to be free, then sets the clip that StopFootsteps later checks for.
    if (Anim().IsPlaying("run") && !audio.IsPlaying() && jumpVelocity == 0 && !attacking) {
        audio.loop = true;
        audio.clip = step;
        audio.Play();
    }
}

namespace {
qv::Text& ScreenLabel(const char* name) {
    qv::SceneObject* o = qv::Eng().Find(name);
    if (!o) throw qv::Error(std::string("The victory needs the scene object \"") + name + "\"");
    auto* text = o->GetComponent<qv::Text>();
    if (!text) throw qv::Error(std::string("\"") + name + "\" has no Text label");
    return *text;
}
}  // namespace

void CharacterMover::Victory() {
    Audio().Stop();
    if (victorySting) Audio().PlayOneShot(victorySting);
    qv::Feedback::Get().Flash({1, 0.9f, 0.55f, 0.35f}, 0.6f);
    qv::Feedback::Get().Glow(Owner().Position() + qv::Vec3{0, 1, -1}, {1, 0.85f, 0.5f, 1}, 3, 3);
    // Update returns early from now on, so no run, idle or fall clip can replace "ending".
    victory = true;
    qv::Trace::Line("levels", "victory of '" + Owner().Name() + "'");
    if (qv::SceneObject* rays = Godrays.Get()) rays->SetActive(true);
    Anim().CrossFade("ending", kFade);
    qv::SceneObject* ending = GetEngine().Find("EndingText");
    if (!ending) throw qv::Error("The victory needs the scene object \"EndingText\"");
    ending->SetActive(true);
    auto* endingAnim = ending->GetComponent<qv::Animation>();
    if (!endingAnim) throw qv::Error("\"EndingText\" has no Animation");
    endingAnim->Play();
    qv::Text& deathText = ScreenLabel("DeathText");
    qv::Text& shadow = ScreenLabel("DeathTextShadow");
    // The stored count overwrites the one in memory, and a missing entry counts as 0 deaths.
    Persistency::deaths = qv::Prefs::Get().GetInt("deaths", 0);
    if (!GTXTStorageLoc::Instance) throw qv::Error("No localised string table is loaded for \"dead_times\"");
    deathText.text = GTXTStorageLoc::Instance->Get("dead_times", FormatArgs{int64_t{Persistency::deaths}});
    shadow.text = deathText.text;
    StartSequence(afterVectory());
}

qv::Sequence CharacterMover::afterVectory() {
    co_await qv::Seconds{kEndScreenDelay};
    // Looked up after the wait, so the canvas must exist at that moment, not at the victory.
    qv::SceneObject* canvas = qv::Eng().Find("Canvas");
    EndGame* end = canvas ? canvas->GetComponent<EndGame>() : nullptr;
    if (!end) throw qv::Error("The end screen needs \"Canvas\" with EndGame");
    end->ShowScreen(end->m_GameEnd.Get());
    end->canMove = true;
    qv::Trace::Line("levels", "end screen shown");
}

void CharacterMover::Describe(qv::ClassInfo<CharacterMover>& c) {
    // Only level data is registered as fields; the running state is left out.
    c.Field("gravity", &CharacterMover::gravity);
    c.Field("speed", &CharacterMover::speed);
    c.Field("jumpImpulse", &CharacterMover::jumpImpulse);
    c.Field("maxFallSpeed", &CharacterMover::maxFallSpeed);
    c.Field("step", &CharacterMover::step);
    c.Field("jump", &CharacterMover::jump);
    c.Field("land", &CharacterMover::land);
    c.Field("attack", &CharacterMover::attack);
    c.Field("death", &CharacterMover::death);
    c.Field("victorySting", &CharacterMover::victorySting);
    c.Field("Godrays", &CharacterMover::Godrays);
    c.Field("enemyDeath", &CharacterMover::enemyDeath);
    c.Method("Jump", &CharacterMover::Jump);
    c.Method("Attack", &CharacterMover::Attack);
    c.Method("Kill", &CharacterMover::Kill);
    // Kill's delayed call uses this name as a string, so the two must change together.
    c.Method("OnDeath", &CharacterMover::OnDeath);
    c.Method("UpdateRunAnimation", &CharacterMover::UpdateRunAnimation);
    c.Method("UpdateMidAirAnimation", &CharacterMover::UpdateMidAirAnimation);
    c.Method("StepAudio", &CharacterMover::StepAudio);
    c.Method("Victory", &CharacterMover::Victory);
    c.Sequence("afterVectory", &CharacterMover::afterVectory);
}
