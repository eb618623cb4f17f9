/*
 * Lists the gameplay behaviours for the class registry, tying each C++ type to a string name. The
 * level check rules are added in the same pass, behind the same guard against a repeated call.
 * EffectEnd is not in the list: its own Play attaches it by type.
 */
#include "gameplay/GameplayClasses.h"

#include "engine/ClassRegistry.h"
#include "gameplay/Boulder.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/Death.h"
#include "gameplay/EnemyDeath.h"
#include "gameplay/Floorplate.h"
#include "gameplay/GameScript.h"
#include "gameplay/Gate.h"
#include "gameplay/Hazard.h"
#include "gameplay/JumpDetector.h"
#include "gameplay/KnightSight.h"
#include "gameplay/LevelCheckRules.h"
#include "gameplay/MovingPlatform.h"
#include "gameplay/MusicManager.h"
#include "gameplay/NextLevel.h"
#include "gameplay/Persistency.h"
#include "gameplay/PlateLink.h"
#include "gameplay/Quorvel.h"
#include "gameplay/Relay.h"
#include "gameplay/RightButton.h"
#include "gameplay/Skeletton.h"
#include "gameplay/SkelettonBeacon.h"
#include "gameplay/SkelettonSight.h"
#include "gameplay/Snaptrap.h"
#include "gameplay/Spike.h"
#include "gameplay/Swingaxe.h"
#include "gameplay/TimeTrigger.h"
#include "gameplay/TrapTell.h"

void RegisterGameplayClasses(qv::ClassRegistry& r) {
    // A false result skips the check rules too, so nothing below runs twice for one registry.
    if (!r.BeginModule("gameplay")) return;
    // Takes no registry, so a second registry would run it again; it has to bear repeated calls.
    RegisterLevelCheckRules();
    // The string is separate from the type: renaming a class in C++ leaves the registered name as
    // it was, and the odd spelling here has to stay the same wherever the name is used.
    r.Register<Skeletton>("Skeletton");
    r.Register<MovingPlatform>("MovingPlatform");
    r.Register<EnemyDeath>("EnemyDeath");
    r.Register<CharacterMover>("CharacterMover");
    r.Register<JumpDetector>("JumpDetector");
    r.Register<Death>("Death");
    r.Register<Persistency>("Persistency");
    r.Register<Checkpoint>("Checkpoint");
    r.Register<GameScript>("GameScript");
    r.Register<NextLevel>("NextLevel");
    r.Register<Quorvel>("Quorvel");
    r.Register<RightButton>("RightButton");
    r.Register<MusicManager>("MusicManager");
    // Enemies, traps and mechanisms.
    r.Register<SkelettonSight>("SkelettonSight");
    r.Register<SkelettonBeacon>("SkelettonBeacon");
    r.Register<KnightSight>("KnightSight");
    r.Register<Spike>("Spike");
    r.Register<Snaptrap>("Snaptrap");
    r.Register<Swingaxe>("Swingaxe");
    r.Register<Boulder>("Boulder");
    r.Register<Hazard>("Hazard");
    r.Register<TrapTell>("TrapTell");
    r.Register<Gate>("Gate");
    r.Register<Floorplate>("Floorplate");
    r.Register<PlateLink>("PlateLink");
    r.Register<Relay>("Relay");
    r.Register<TimeTrigger>("TimeTrigger");
}
