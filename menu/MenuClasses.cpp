#include "menu/MenuClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "menu/CapScreen.h"
#include "menu/Menu2D.h"
#include "menu/MoreGameIcon.h"
#include "menu/ProfileLabels.h"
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

qv::Ref<Keyboard> MenuKeyboard() {
    const Menu2D* menu = VarnokGlobals::menu.Get();
    return menu ? menu->keyboard : qv::Ref<Keyboard>{};
}

/// For `quorvel check`: a main menu with the settings record among the built objects holds `k`.
bool IsMenuKeyboard(const Keyboard& k) {
    for (const Menu2D* menu : qv::Eng().FindObjectsOfType<Menu2D>()) {
        if (menu->keyboard.Get() == &k && menu->Owner().GetComponent<VarnokGlobals>()) return true;
    }
    return false;
}
}  // namespace

void RegisterMenuClasses(qv::ClassRegistry& r) {
    VarnokGlobals::menuLink = {&MenuOn, &LoadProfile};
    Keyboard::menuKeyboard = &MenuKeyboard;
    Keyboard::isMenuKeyboard = &IsMenuKeyboard;
    if (!r.BeginModule("menu")) return;
    r.Register<Menu2D>("Menu2D");
    r.Register<RateGameIcon>("RateGameIcon");
    r.Register<MoreGameIcon>("MoreGameIcon");
    r.Register<CapScreen>("CapScreen");
    r.Register<ProfileLabels>("ProfileLabels");
}
