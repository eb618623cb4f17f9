/*
 * Ties a component's life cycle to the shared screen procedures: Awake initialises the
 * localisation tables, Start shows the first screen and Update steps the click gate. No gate
 * object is kept; each call builds one from clickableTimer and clickable.
 */
#include "interface/ScreenOwner.h"

#include "interface/ScreenProcedures.h"
#include "localisation/GTXTManager.h"

void ScreenOwner::ShowScreen(UiElement* scr) {
    ScreenProcedures::ShowScreen(scr, ClickGate{clickableTimer, clickable});
}

void ScreenOwner::HideScreen(UiElement* scr) {
    ScreenProcedures::HideScreen(scr, ClickGate{clickableTimer, clickable});
}

void ScreenOwner::Awake() {
    // Its screens' localised labels fill themselves when they start: the tables load first.
    GTXTManager::GetInstance().Init();
}

void ScreenOwner::Start() {
    // Without a start screen this passes null, and ShowScreen returns before restarting the gate.
    ShowScreen(startScreen.Get());
}

void ScreenOwner::Update() {
    ClickGate{clickableTimer, clickable}.Step(clickDelay);
}

void ScreenOwner::Describe(qv::ClassInfo<ScreenOwner>& c) {
    c.Field("clickableTimer", &ScreenOwner::clickableTimer);
    c.Field("clickable", &ScreenOwner::clickable);
    c.Field("clickDelay", &ScreenOwner::clickDelay);
    c.Field("startScreen", &ScreenOwner::startScreen);
    c.Method("ShowScreen", &ScreenOwner::ShowScreen);
    c.Method("HideScreen", &ScreenOwner::HideScreen);
}
