#include "menu/MenuClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/SceneObject.h"
#include "menu/CapScreen.h"
#include "menu/Menu2D.h"
#include "menu/MoreGameIcon.h"
#include "menu/RateGameIcon.h"
#include "menu/Sys.h"
#include "services/VarnokGlobals.h"

namespace {
qv::Ref<Menu2D> MenuOn(qv::SceneObject& object) {
    return object.GetComponent<Menu2D>();
}

void LoadProfile() {
    Sys::Load();
}
}  // namespace

void RegisterMenuClasses(qv::ClassRegistry& r) {
    VarnokGlobals::menuLink = {&MenuOn, &LoadProfile};
    if (!r.BeginModule("menu")) return;
    r.Register<Menu2D>("Menu2D");
    r.Register<RateGameIcon>("RateGameIcon");
    r.Register<MoreGameIcon>("MoreGameIcon");
    r.Register<CapScreen>("CapScreen");
}
