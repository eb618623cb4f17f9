/*
 * Start and Update share one check that only hides; lowering the flag first means each raise leads
 * to one check.
 */
#include "menu/RateGameIcon.h"

#include "engine/Prefs.h"
#include "engine/SceneObject.h"

void RateGameIcon::check() {
    if (qv::Prefs::Get().GetInt(kKey, 0) == 1) Owner().SetActive(false);
}

void RateGameIcon::Start() {
    check();
}

void RateGameIcon::Update() {
    if (!shouldUpdate) return;
    shouldUpdate = false;
    check();
}

void RateGameIcon::Describe(qv::ClassInfo<RateGameIcon>& c) {
    c.Method("check", &RateGameIcon::check);
}
