/*
 * Ties the three label classes to their names in a class registry, with the module name guarding
 * against a second registration.
 */
#include "localisation/LocalisationClasses.h"

#include "engine/ClassRegistry.h"
#include "localisation/Lang.h"
#include "localisation/LangGuiText.h"
#include "localisation/LangTextMesh.h"

void RegisterLocalisationClasses(qv::ClassRegistry& r) {
    if (!r.BeginModule("localisation")) return;
    r.Register<Lang>("Lang");
    r.Register<LangGuiText>("LangGuiText");
    r.Register<LangTextMesh>("LangTextMesh");
}
