/*
 * Registers the menu's five component classes under their names, and returns early when the
 * registry's BeginModule refuses the "menu" module.
 */
#include "menu/MenuClasses.h"

#include "engine/ClassRegistry.h"
#include "menu/CapScreen.h"
#include "menu/Menu2D.h"
#include "menu/MoreGameIcon.h"
#include "menu/ProfileLabels.h"
#include "menu/RateGameIcon.h"

void RegisterMenuClasses(qv::ClassRegistry& r) {
    if (!r.BeginModule("menu")) return;
    r.Register<Menu2D>("Menu2D");
    r.Register<RateGameIcon>("RateGameIcon");
    r.Register<MoreGameIcon>("MoreGameIcon");
    r.Register<CapScreen>("CapScreen");
    r.Register<ProfileLabels>("ProfileLabels");
}
