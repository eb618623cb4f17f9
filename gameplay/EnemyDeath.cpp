#include "gameplay/EnemyDeath.h"

void EnemyDeath::Describe(qv::ClassInfo<EnemyDeath>&) {}
