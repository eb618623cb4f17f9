#pragma once
/// The skeleton enemy. It patrols left or right at a constant speed without ever moving
/// vertically, turns at beacons, winds up and strikes with its kill volume when the knight comes
/// into sight, recovers, then waits and strikes again whenever the knight moves in its sight.
/// The knight's death sets `resetFlag`, which sends it back to patrolling at its next chance.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/Ref.h"

namespace qv {
class Animation;
class CharacterController;
}  // namespace qv

class Skeletton : public qv::Behaviour {
  public:
    enum class EnemyState { roaming = 0, preAttack = 1, attack = 2, postAttack = 3, wait = 4 };

    /// Cross-fade length of every animation change, scaled seconds.
    static constexpr float kFade = 0.1f;
    /// Scaled seconds the collapsed bones stay in the picture, within their burst's 1.2 s.
    static constexpr float kRemainsSeconds = 1.1f;

    // Level data.
    qv::Ref<qv::SceneObject> death;  ///< kill volume, active from the strike to the end of the strike clip
    bool lookingLeft = true;         ///< patrols toward world -x; false: toward +x
    float speed = 1;                 ///< patrol speed, units per second

    // State.
    qv::Ref<qv::Animation> anim;                  ///< own animation player, looked up when started
    qv::Ref<qv::CharacterController> controller;  ///< own controller, looked up when started
    bool playerMoved = false;  ///< the knight moved in sight since this was last consumed (in wait)
    bool resetFlag = false;    ///< back to patrolling at the next chance; set by the knight's death
    EnemyState state = EnemyState::roaming;

    /// Starts the wind-up, except while recovering (postAttack).
    void BeginAttack();
    /// Destroys the skeleton with a bone burst; a skeleton already being destroyed ignores it.
    void Kill();
    /// Reverses the patrol direction and turns the skeleton half a turn about its up axis.
    void TurnAround();
    void PlayerMovement();
    void ResetSkeletton();
    /// The strike: kill volume on, strike clip and sound.
    void Strike();

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<Skeletton>& c);
};

template <>
struct qv::EnumNames<Skeletton::EnemyState> {
    static constexpr std::pair<const char*, Skeletton::EnemyState> values[] = {
        {"roaming", Skeletton::EnemyState::roaming},
        {"preAttack", Skeletton::EnemyState::preAttack},
        {"attack", Skeletton::EnemyState::attack},
        {"postAttack", Skeletton::EnemyState::postAttack},
        {"wait", Skeletton::EnemyState::wait}};
};
