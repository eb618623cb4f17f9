#include "app/Registration.h"

// One block per area: an area's registration joins the program as soon as its header exists.
// To add one, include its header here and call it below.
#if __has_include("engine/physics/Physics.h")
#include "engine/physics/Physics.h"
#define QUORVEL_HAS_PHYSICS 1
#endif
#if __has_include("engine/anim/Anim.h")
#include "engine/anim/Anim.h"
#define QUORVEL_HAS_ANIM 1
#endif
#if __has_include("engine/ui/Ui.h")
#include "engine/ui/Ui.h"
#define QUORVEL_HAS_UI 1
#endif
#if __has_include("gameplay/GameplayClasses.h")
#include "gameplay/GameplayClasses.h"
#define QUORVEL_HAS_GAMEPLAY 1
#endif
#if __has_include("interface/InterfaceClasses.h")
#include "interface/InterfaceClasses.h"
#define QUORVEL_HAS_INTERFACE 1
#endif

namespace qv {

void RegisterGameClasses() {
#ifdef QUORVEL_HAS_GAMEPLAY
    ::RegisterGameplayClasses();
#endif
#ifdef QUORVEL_HAS_INTERFACE
    ::RegisterInterfaceClasses();
#endif
    // menu/, services/, localisation/: add their Register...Classes() calls here.
}

void RegisterAllClasses() {
    static bool done = false;
    if (done) return;
    done = true;
#ifdef QUORVEL_HAS_PHYSICS
    RegisterPhysicsClasses();
#endif
#ifdef QUORVEL_HAS_ANIM
    RegisterAnimClasses();
#endif
#ifdef QUORVEL_HAS_UI
    RegisterUiClasses();
#endif
    RegisterGameClasses();
}

}  // namespace qv
