/*
 * Fills the object's legacy screen label through Lang::Lookup, which throws before the assignment
 * when no store is loaded.
 */
#include "localisation/LangGuiText.h"

#include "engine/SceneObject.h"
#include "engine/ui/TextLabels.h"
#include "localisation/Lang.h"

void LangGuiText::Start() {
    qv::GUIText& label = Owner().Require<qv::GUIText>();
    label.text = Lang::Lookup(locID);
}

void LangGuiText::Describe(qv::ClassInfo<LangGuiText>& c) {
    c.Field("locID", &LangGuiText::locID);
}
