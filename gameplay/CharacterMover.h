#pragma once
/// The knight's controller. The game's single input (a held pointer, or the horizontal axis) runs
/// the knight to the right; it integrates its own gravity, moves through its character
/// controller, answers jump and strike requests from the level's trigger volumes, rides moving
/// platforms, picks the animation and footsteps, and starts the knight's death.
#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace qv {
class Animation;
class AudioSource;
struct AudioClip;
class CharacterController;
}  // namespace qv
class EnemyDeath;
class MovingPlatform;

class CharacterMover : public qv::Behaviour {
  public:
    using Clip = std::shared_ptr<const qv::AudioClip>;

    /// Normal y at or below which gravity applies (slopes steeper than floors, and the air).
    static constexpr float kGravityNormalY = 0.8f;
    /// A landing contact has normal y at least this and |normal x| at most kLandingNormalX.
    static constexpr float kLandingNormalY = 0.7f;
    static constexpr float kLandingNormalX = 0.7f;
    /// Cross-fade length of every animation change, scaled seconds.
    static constexpr float kFade = 0.1f;
    /// Scaled seconds between the kill and the hand-over to the respawn.
    static constexpr float kDeathDelay = 2.0f;
    /// Scaled seconds the fallen knight stays in the picture: it is gone before the burst
    /// around it (1.5 s) has died away, so the place of the death stands empty at the count.
    static constexpr float kRemainsSeconds = 1.3f;
    /// Scaled seconds between the victory and the end screen.
    static constexpr float kEndScreenDelay = 6.0f;

    // Level data.
    float gravity = 10;                ///< growth of downVelocity per second while gravity applies
    float speed = 1;                   ///< scale of the whole displacement of a frame, vertical part included
    float jumpImpulse = 1;             ///< vertical velocity at the start of a jump
    float maxFallSpeed = 5;            ///< jumpVelocity never goes below its negative
    Clip step;                         ///< footstep loop while running
    Clip jump;                         ///< once, when a jump starts
    Clip land;                         ///< once, when the knight lands after falling
    Clip attack;                       ///< once, when a strike starts
    Clip death;                        ///< once, by the death effect
    Clip victorySting;                 ///< once, when the victory starts
    qv::Ref<qv::SceneObject> Godrays;  ///< effect object, inactive until the victory
    qv::Ref<EnemyDeath> enemyDeath;    ///< the sword volume; its object is active only during a strike

    // State.
    qv::Vec3 groundNormal{0, 1, 0};    ///< normal of the last contact; zero right after a jump starts
    bool victory = false;              ///< freezes the controller
    float jumpVelocity = 0;            ///< vertical velocity, positive upward
    float downVelocity = 0;            ///< gravity gathered since the last landing or jump start
    qv::Ref<MovingPlatform> platform;  ///< the platform touched last, or none
    float previousHAxis = 0;           ///< 1 when last frame's pointer ran the knight, else 0
    float previousJumpVelocity = 0;    ///< jumpVelocity at the end of the previous frame
    qv::Ref<qv::CharacterController> controller;  ///< own capsule mover, looked up when started
    bool attacking = false;                       ///< a strike animation is running

    /// Starts a jump; refused during a strike and before any contact since the last jump.
    void Jump();
    /// Starts a strike (again, if one runs): the sword volume is active until the clip ends.
    /// Nothing after the victory.
    void Attack();
    /// Starts the death: effect, skeletons reset, knight inactive; "OnDeath" follows in 2 s.
    /// Nothing after the victory: a won run counts no death.
    void Kill();
    /// Hands the death over to the respawn and removes this knight; the delayed call "OnDeath".
    void OnDeath();
    /// "run" or "idle" on the ground, from the input.
    void UpdateRunAnimation();
    /// "fall" once the top of a jump was passed this frame.
    void UpdateMidAirAnimation();
    /// Starts the footstep loop when running on the ground with the audio player idle.
    void StepAudio();
    /// The end of the run, reached by the named message "Victory": the knight freezes where it
    /// is and plays "ending", "EndingText" plays, "DeathText" and "DeathTextShadow" show the
    /// localised death count, and afterVectory() runs.
    void Victory();
    /// Waits 6 s of scaled time, then shows the end screen of "Canvas" and opens it for taps.
    qv::Sequence afterVectory();

    void Start() override;
    void Update() override;
    void OnControllerColliderHit(const qv::ControllerHit& hit) override;

    static void Describe(qv::ClassInfo<CharacterMover>& c);

  private:
    qv::Animation& Anim() const;
    qv::AudioSource& Audio() const;
    /// Whether the pointer runs the knight this frame: held with the input gate open.
    static bool PointerRuns();
    void StopFootsteps();
};
