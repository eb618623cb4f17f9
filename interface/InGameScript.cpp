/*
 * Switches the level between its play and pause screens and keeps `m_type` and the time scale in
 * step with them. Screen changes pass this object's timer and flag to ScreenProcedures as a
 * ClickGate, and Update opens that gate again after the delay. CanClick reads the result through
 * `Instance`, which Awake sets and OnDestroy clears.
 */
#include "interface/InGameScript.h"

#include "engine/Engine.h"
#include "interface/ClickGate.h"
#include "interface/RunScore.h"
#include "interface/ScreenProcedures.h"
#include "interface/SettingsScreen.h"
#include "localisation/GTXTManager.h"

bool InGameScript::CanClick() {
    const InGameScript* hud = Instance.Get();
    return hud && hud->clickable && hud->m_type == PlayHud;
}

void InGameScript::SetHudType(int type) {
    m_type = type;
}

void InGameScript::ShowScreen(UiElement* scr) {
    ScreenProcedures::ShowScreen(scr, ClickGate{clickableTimer, clickable});
}

void InGameScript::HideScreen(UiElement* scr) {
    ScreenProcedures::HideScreen(scr, ClickGate{clickableTimer, clickable});
}

void InGameScript::Awake() {
    // Registered before the localisation loads, so a missing table cannot leave the level
    // without its input gate.
    Instance = this;
    GTXTManager::GetInstance().Init();
}

void InGameScript::Start() {
    ShowScreen(inGameHud.Get());
    m_type = PlayHud;
    GetEngine().SetTimeScale(1);
}

void InGameScript::OnPauseClicked() {
    HideScreen(inGameHud.Get());
    ShowScreen(pauseHud.Get());
    m_type = PauseHud;
    GetEngine().SetTimeScale(0);
}

void InGameScript::OnResumeClicked() {
    HideScreen(pauseHud.Get());
    ShowScreen(inGameHud.Get());
    m_type = PlayHud;
    GetEngine().SetTimeScale(1);
}

void InGameScript::MainClicked() {
    // The button can be pressed while the game is paused at scale 0, and the opening scene runs on
    // scaled time.
    GetEngine().SetTimeScale(1);
    GetEngine().RequestLoad("opening");
}

void InGameScript::Update() {
    // The gate counts real time, so it also opens during a pause, while `levelSeconds` adds scaled
    // time and stands still.
    ClickGate{clickableTimer, clickable}.Step(kClickDelay);
    if (countsTime) levelSeconds += qv::Time().deltaTime;
    const qv::InputState& in = qv::Input();
    const bool key = in.KeyPressed("escape") || in.KeyPressed("p") || in.KeyPressed("pad_start");
    // With the settings open the key must not pause or resume the game behind them. The gate is
    // not consulted, so the key also works during the click delay.
    if (key && !SettingsScreen::IsOpen()) {
        if (m_type == PlayHud)
            OnPauseClicked();
        else
            OnResumeClicked();
    }
}

void InGameScript::OnDestroy() {
    Instance = nullptr;
    RunScore::AddSeconds(levelSeconds);
    // Zeroed once handed over, so the same seconds cannot be added twice.
    levelSeconds = 0;
}

void InGameScript::Describe(qv::ClassInfo<InGameScript>& c) {
    c.Field("inGameHud", &InGameScript::inGameHud);
    c.Field("pauseHud", &InGameScript::pauseHud);
    c.Method("SetHudType", &InGameScript::SetHudType);
    c.Method("ShowScreen", &InGameScript::ShowScreen);
    c.Method("HideScreen", &InGameScript::HideScreen);
    c.Method("OnPauseClicked", &InGameScript::OnPauseClicked);
    c.Method("OnResumeClicked", &InGameScript::OnResumeClicked);
    c.Method("MainClicked", &InGameScript::MainClicked);
}
