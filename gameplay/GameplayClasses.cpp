#include "gameplay/GameplayClasses.h"

#include "engine/ClassRegistry.h"
#include "gameplay/EnemyDeath.h"
#include "gameplay/GameScript.h"
#include "gameplay/MovingPlatform.h"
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
    r.Ensure<Persistency>("Persistency");
    r.Ensure<GameScript>("GameScript");
}
