#include "menu/MenuClasses.h"

#include "engine/ClassRegistry.h"

void RegisterMenuClasses(qv::ClassRegistry& r) {
    if (!r.BeginModule("menu")) return;
}
