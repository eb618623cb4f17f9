#include "gameplay/GameplayClasses.h"

#include "engine/ClassRegistry.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/Death.h"
#include "gameplay/EnemyDeath.h"
#include "gameplay/GameScript.h"
#include "gameplay/JumpDetector.h"
#include "gameplay/MovingPlatform.h"
#include "gameplay/NextLevel.h"
#include "gameplay/Persistency.h"
#include "gameplay/Skeletton.h"
#include "interface/InGameScript.h"
#include "services/AdsScript.h"

void RegisterGameplayClasses() {
    auto& r = qv::ClassRegistry::Get();
    r.Ensure<InGameScript>("InGameScript");
    r.Ensure<AdsScript>("AdsScript");
    r.Ensure<Skeletton>("Skeletton");
    r.Ensure<MovingPlatform>("MovingPlatform");
    r.Ensure<EnemyDeath>("EnemyDeath");
    r.Ensure<CharacterMover>("CharacterMover");
    r.Ensure<JumpDetector>("JumpDetector");
    r.Ensure<Death>("Death");
    r.Ensure<Persistency>("Persistency");
    r.Ensure<Checkpoint>("Checkpoint");
    r.Ensure<GameScript>("GameScript");
    r.Ensure<NextLevel>("NextLevel");
}
