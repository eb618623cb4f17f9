/*
 * Hides its object when the stored key is 1, both at start and on an update that finds
 * `shouldUpdate` raised.
 */
#include "menu/MoreGameIcon.h"

#include "engine/Prefs.h"
#include "engine/SceneObject.h"

void MoreGameIcon::check() {
    if (qv::Prefs::Get().GetInt(kKey, 0) == 1) Owner().SetActive(false);
}

void MoreGameIcon::Start() {
    check();
}

void MoreGameIcon::Update() {
    if (!shouldUpdate) return;
    shouldUpdate = false;
    check();
}

void MoreGameIcon::Describe(qv::ClassInfo<MoreGameIcon>& c) {
    c.Method("check", &MoreGameIcon::check);
}
