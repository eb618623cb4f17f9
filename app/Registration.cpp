#include "app/Registration.h"

#include "engine/ClassRegistry.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"
#include "gameplay/GameplayClasses.h"
#include "interface/InterfaceClasses.h"
#include "localisation/LocalisationClasses.h"
#include "menu/MenuClasses.h"
#include "services/ServicesClasses.h"

namespace qv {

// Each library registers only the classes it owns; a new library adds its call here, after
// the libraries it builds on.
void RegisterAllClasses(ClassRegistry& registry) {
    RegisterPhysicsClasses(registry);
    RegisterAnimClasses(registry);
    RegisterAudioClasses(registry);
    RegisterParticleClasses(registry);
    RegisterUiClasses(registry);
    RegisterRenderClasses(registry);
    ::RegisterLocalisationClasses(registry);
    ::RegisterServicesClasses(registry);
    ::RegisterInterfaceClasses(registry);
    ::RegisterMenuClasses(registry);
    ::RegisterGameplayClasses(registry);
}

}  // namespace qv
