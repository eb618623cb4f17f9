/*
 * Registers the particle component class, unless BeginModule reports that nothing is to do.
 */
#include "engine/particles/Particles.h"

#include "engine/ClassRegistry.h"

namespace qv {

void RegisterParticleClasses(ClassRegistry& r) {
    if (!r.BeginModule("particles")) return;
    r.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace qv
