#include "app/Registration.h"

#include "engine/anim/Anim.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "gameplay/GameplayClasses.h"
#include "interface/InterfaceClasses.h"

namespace qv {

// The one place where every area's classes join the program; a new area adds its call here.
void RegisterGameClasses() {
    ::RegisterGameplayClasses();
    ::RegisterInterfaceClasses();
}

void RegisterAllClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterPhysicsClasses();
    RegisterAnimClasses();
    RegisterUiClasses();
    RegisterGameClasses();
}

}  // namespace qv
