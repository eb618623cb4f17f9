#pragma once
/// Registers the class libraries a test builds on, in the program's order (app/Registration.cpp),
/// so a fixture names the highest library it needs instead of listing each call. Header-only and
/// resolved at compile time: a test links only the libraries up to the one it names.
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

namespace qv::test {

/// The class libraries in the order the program registers them.
enum class Classes {
    Physics,
    Anim,
    Audio,
    Particles,
    Ui,
    Render,
    Engine = Render,  ///< every engine area
    Localisation,
    Services,
    Interface,
    Menu,
    Gameplay,
};

/// Registers exactly the libraries named, in the program's order whatever the order given: for
/// the engine areas' tests, which link a few areas only.
template <Classes... Only>
void RegisterClasses(ClassRegistry& registry = ClassRegistry::Get()) {
    if constexpr (((Only == Classes::Physics) || ...)) RegisterPhysicsClasses(registry);
    if constexpr (((Only == Classes::Anim) || ...)) RegisterAnimClasses(registry);
    if constexpr (((Only == Classes::Audio) || ...)) RegisterAudioClasses(registry);
    if constexpr (((Only == Classes::Particles) || ...)) RegisterParticleClasses(registry);
    if constexpr (((Only == Classes::Ui) || ...)) RegisterUiClasses(registry);
    if constexpr (((Only == Classes::Render) || ...)) RegisterRenderClasses(registry);
    if constexpr (((Only == Classes::Localisation) || ...)) ::RegisterLocalisationClasses(registry);
    if constexpr (((Only == Classes::Services) || ...)) ::RegisterServicesClasses(registry);
    if constexpr (((Only == Classes::Interface) || ...)) ::RegisterInterfaceClasses(registry);
    if constexpr (((Only == Classes::Menu) || ...)) ::RegisterMenuClasses(registry);
    if constexpr (((Only == Classes::Gameplay) || ...)) ::RegisterGameplayClasses(registry);
}

/// Registers `Last` and every library the program registers before it.
template <Classes Last>
void RegisterClassesUpTo(ClassRegistry& registry = ClassRegistry::Get()) {
    constexpr auto upTo = [](Classes c) { return c <= Last; };
    if constexpr (upTo(Classes::Physics)) RegisterPhysicsClasses(registry);
    if constexpr (upTo(Classes::Anim)) RegisterAnimClasses(registry);
    if constexpr (upTo(Classes::Audio)) RegisterAudioClasses(registry);
    if constexpr (upTo(Classes::Particles)) RegisterParticleClasses(registry);
    if constexpr (upTo(Classes::Ui)) RegisterUiClasses(registry);
    if constexpr (upTo(Classes::Render)) RegisterRenderClasses(registry);
    if constexpr (upTo(Classes::Localisation)) ::RegisterLocalisationClasses(registry);
    if constexpr (upTo(Classes::Services)) ::RegisterServicesClasses(registry);
    if constexpr (upTo(Classes::Interface)) ::RegisterInterfaceClasses(registry);
    if constexpr (upTo(Classes::Menu)) ::RegisterMenuClasses(registry);
    if constexpr (upTo(Classes::Gameplay)) ::RegisterGameplayClasses(registry);
}

}  // namespace qv::test
