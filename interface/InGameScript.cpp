#include "interface/InGameScript.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "localisation/GTXTManager.h"

bool InGameScript::CanClick() {
    const InGameScript* hud = Instance.Get();
    return hud && hud->clickable && hud->m_type == PlayHud;
}

void InGameScript::SetHudType(int type) { m_type = type; }

void InGameScript::RestartClickDelay() {
    clickableTimer = static_cast<float>(qv::Time().realtimeSinceStartup);
    clickable = false;
}

void InGameScript::ShowScreen(qv::SceneObject* screen) {
    if (!screen) return;
    RestartClickDelay();
    screen->SetActive(true);
}

void InGameScript::HideScreen(qv::SceneObject* screen) {
    if (!screen) return;
    RestartClickDelay();
    screen->SetActive(false);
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
}

void InGameScript::Update() {
    if (qv::Time().realtimeSinceStartup > static_cast<double>(clickableTimer) + kClickDelay) clickable = true;
}

void InGameScript::OnDestroy() { Instance = nullptr; }

void InGameScript::Describe(qv::ClassInfo<InGameScript>& c) {
    c.Field("inGameHud", &InGameScript::inGameHud);
    c.Field("pauseHud", &InGameScript::pauseHud);
    c.Method("SetHudType", &InGameScript::SetHudType);
}
