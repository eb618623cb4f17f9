#pragma once
/// The particles area: the particle effect ("ParticleSystem"), a logical model whose emission
/// data a renderer draws.
#include "engine/particles/ParticleSystem.h"

namespace qv {

class ClassRegistry;

/// Registers the area's component classes. A second call on the same registry does nothing.
void RegisterParticleClasses(ClassRegistry& registry);

}  // namespace qv
