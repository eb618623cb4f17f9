/*
 * Start finds the label beside it and leaves the lookup to Lang::Lookup, which keeps store access
 * and brace handling in one place.
 */
#include "localisation/LangGuiText.h"

#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "engine/ui/TextLabels.h"
#include "localisation/Lang.h"

void LangGuiText::Start() {
    qv::GUIText* label = Owner().GetComponent<qv::GUIText>();
    if (!label) throw qv::Error("LangGuiText on '" + Owner().Name() + "' has no GUIText to fill");
    label->text = Lang::Lookup(locID);
}

void LangGuiText::Describe(qv::ClassInfo<LangGuiText>& c) {
    c.Field("locID", &LangGuiText::locID);
}
