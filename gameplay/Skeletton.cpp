#include "gameplay/Skeletton.h"

void Skeletton::Describe(qv::ClassInfo<Skeletton>&) {}
