/*
 * Runs the main menu as a small state machine: ShowScreen and HideScreen open and close elements,
 * while menuState records the current mode and, together with the click gate, decides whether a
 * click counts. The gate's state lives in clickableTimer and clickable; each use wraps them in a
 * short-lived ClickGate, and Update steps it every frame. Start registers the menu in Instance,
 * through which the static queries reach it. ScaleUIPanel animates separately, using tokens to
 * settle overlapping runs on one panel.
 */
#include "menu/Menu2D.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Prefs.h"
#include "interface/ClickGate.h"
#include "interface/ScreenProcedures.h"
#include "localisation/GTXTManager.h"
#include "menu/MenuType.h"
#include "menu/Sys.h"
#include "platform/QuitRequest.h"
#include "services/VarnokGlobals.h"

void Menu2D::SetMenuState(int state) {
    menuState = state;
}

void Menu2D::ShowScreen(UiElement* scr) {
    if (!scr) return;
    if (scr == m_Score.Get()) {
        // Done before the screen opens: a score screen without its send button is an error that
        // must leave nothing half shown (an open, invisible screen would swallow every click).
        VarnokGlobals::bestScore = qv::Prefs::Get().GetInt("Gold", 0);
        // Strictly greater: with 500 last sent, a best score of 500 leaves the button as it was,
        // and 501 enables it.
        if (VarnokGlobals::bestScore > VarnokGlobals::lastSendedScore) btnSend->interactable = true;
    }
    const ClickGate gate{clickableTimer, clickable};
    screenChanged = true;
    ScreenProcedures::OpenScreen(*scr, gate);
    ScreenProcedures::RevealScreen(*scr);
}

void Menu2D::HideScreen(UiElement* scr) {
    if (scr) screenChanged = true;
    ScreenProcedures::HideScreen(scr, ClickGate{clickableTimer, clickable});
    // Hiding an element that is not a sub-screen leaves menuState alone, so a helper panel can
    // close without ending the current mode.
    if (IsSubScreen(scr)) menuState = static_cast<int>(MenuType::MainMenu);
}

bool Menu2D::IsSubScreen(const UiElement* scr) const {
    // An unset sub-screen matches a screen of none, so hiding it still returns to the main menu.
    return scr == m_Score.Get() || scr == m_MoreGame.Get() || scr == m_Quit.Get() || scr == m_RateGame.Get();
}

void Menu2D::ShowScore() {
    ShowScreen(m_Score.Get());
    // Set after ShowScreen, so that an exception there leaves the previous state in place instead
    // of a ScoreMenu with no score screen open.
    menuState = static_cast<int>(MenuType::ScoreMenu);
}

void Menu2D::HideScore() {
    HideScreen(m_Score.Get());
}

void Menu2D::ShowQuitConfirm() {
    ShowScreen(m_Quit.Get());
    menuState = static_cast<int>(MenuType::ExitMenu);
}

void Menu2D::Quit() {
    qv::QuitRequest::Request();
}

void Menu2D::ShowRateMenu() {
    ShowScreen(m_RateGame.Get());
    menuState = static_cast<int>(MenuType::RateMenu);
}

void Menu2D::ShowElements(bool state) {
    if (state) HideScreen(m_RateGame.Get());
}

// Stricter than StartAllowed: a gate that is still closed because the scene has only just begun
// counts as closed here.
bool Menu2D::canClick() const {
    return menuState == static_cast<int>(MenuType::MainMenu) && clickable;
}

bool Menu2D::StartAllowed() {
    Menu2D* menu = Instance.Get();
    if (!menu) return true;
    return menu->menuState == static_cast<int>(MenuType::MainMenu) &&
           (menu->clickable || !menu->screenChanged);
}

bool Menu2D::CanClick() {
    const Menu2D* menu = Instance.Get();
    return !menu || menu->canClick();
}

qv::Sequence Menu2D::ScaleUIPanel(qv::RectTransform* panelPtr, bool isShow, float time) {
    const qv::Ref<qv::RectTransform> panel = panelPtr;
    if (!panel) throw qv::Error("ScaleUIPanel: no panel to scale");
    const uint64_t id = panel->InstanceId();
    // Each run takes a fresh token and records it as the panel's newest. An older run then finds a
    // different token, or no entry once the newer run has finished, and stops in both cases. The
    // counter only goes up, so an old run cannot match a later entry.
    const uint64_t token = ++lastScaling_;
    panelScaling_[id] = token;
    auto superseded = [this, id, token] {
        auto it = panelScaling_.find(id);
        return it == panelScaling_.end() || it->second != token;
    };
    auto now = [] { return qv::Time().realtimeSinceStartup; };

    const double start = now();
    const float from = isShow ? 0.f : 1.f;
    const float to = isShow ? 1.f : 0.f;
    if (isShow) panel->Owner().SetActive(true);
    float scale = 0;
    for (bool done = false; !done;) {
        if (superseded()) co_return;
        // For a hide with a time of 0.1, 0.025 s in gives progress 0.25 and scale 0.75. A time of
        // 0 or less skips the division and counts as complete.
        const double progress = time > 0 ? (now() - start) / time : 1.0;
        const float t = static_cast<float>(std::clamp(progress, 0.0, 1.0));
        scale = from + (to - from) * t;
        panel->SetLocalScale({scale, scale, 0});
        done = t >= 1;
        co_await qv::NextFrame{};
    }
    // The loop yields once more after its final step, and a newer scaling may begin in that gap.
    // Without this second check, a finished hide would remove the newer run's token and deactivate
    // a panel that is being shown again.
    if (superseded()) co_return;
    panelScaling_.erase(id);
    panel->SetLocalScale({scale, scale, 0});
    if (!isShow) {
        panel->Owner().SetActive(false);
        uploadWindow->Owner().SetActive(false);
    }
}

void Menu2D::RateThis_Later() {
    VarnokGlobals::rateCounter = VarnokGlobals::rateCounter + 4;
    qv::Prefs::Get().SetInt("RateCounter", VarnokGlobals::rateCounter);
}

void Menu2D::RateThis_Never() {
    qv::Prefs::Get().SetInt("RateCounter", -1);
    VarnokGlobals::rateCounter = -1;
}

void Menu2D::RateThis_Rate() {
    // Rating stores the same -1 as refusing, and does so before Sys::RateGame is called.
    RateThis_Never();
    Sys::RateGame();
}

void Menu2D::ShowMoreGame() {
    Sys::MoreGame();
}

void Menu2D::SaveName() {
    Sys::SaveName();
}

void Menu2D::Awake() {
    GTXTManager::GetInstance().Init();
    // The share and store addresses take these ids unescaped.
    Sys::CheckShareSettings();
}

void Menu2D::Start() {
    // Back from a won run: its score may be the new best (the profile is loaded by now).
    Sys::TakeRunScore();
    // Until this line runs, StartAllowed and CanClick find no menu, unless an earlier one is still
    // registered, and answer true.
    Instance = this;
}

void Menu2D::Update() {
    ClickGate{clickableTimer, clickable}.Step(kClickDelay);
}

void Menu2D::OnDestroy() {
    // Withdraws only its own registration; a newer menu may already have taken Instance.
    if (Instance == this) Instance = nullptr;
}

void Menu2D::LinkSettingsRecord() {
    // The first menu to link keeps the place; later calls change nothing while it is set.
    if (!VarnokGlobals::menu) VarnokGlobals::menu = this;
}

Keyboard* Menu2D::MainMenuKeyboard() {
    return VarnokGlobals::menu == this ? keyboard.Get() : nullptr;
}

qv::Arg Menu2D::IsMenuKeyboard(Keyboard* k) {
    if (k && keyboard.Get() == k && Owner().GetComponent<VarnokGlobals>()) return true;
    return {};
}

void Menu2D::Describe(qv::ClassInfo<Menu2D>& c) {
    // The screens the menu's own actions open, and the send button the score screen updates:
    // without them a button leaves the menu in a state no screen shows, or a screen half open.
    c.RequiredField("m_Score", &Menu2D::m_Score);
    c.RequiredField("m_Quit", &Menu2D::m_Quit);
    c.Field("leaderboard", &Menu2D::leaderboard);
    c.Field("keyboard", &Menu2D::keyboard);
    c.Field("nameConfirmPanel", &Menu2D::nameConfirmPanel);
    c.Field("uploadWindow", &Menu2D::uploadWindow);
    c.RequiredField("btnSend", &Menu2D::btnSend);
    c.Field("leaderboardState", &Menu2D::leaderboardState);
    c.Field("menuState", &Menu2D::menuState);
    c.Field("m_MoreGame", &Menu2D::m_MoreGame);
    c.RequiredField("m_RateGame", &Menu2D::m_RateGame);
    c.Field("m_EventSystem", &Menu2D::m_EventSystem);
    c.Method("SetMenuState", &Menu2D::SetMenuState);
    c.Method("ShowScreen", &Menu2D::ShowScreen);
    c.Method("HideScreen", &Menu2D::HideScreen);
    c.Method("ShowScore", &Menu2D::ShowScore);
    c.Method("HideScore", &Menu2D::HideScore);
    c.Method("ShowQuitConfirm", &Menu2D::ShowQuitConfirm);
    c.Method("Quit", &Menu2D::Quit);
    c.Method("ShowRateMenu", &Menu2D::ShowRateMenu);
    c.Method("ShowElements", &Menu2D::ShowElements);
    c.Method("RateThis_Later", &Menu2D::RateThis_Later);
    c.Method("RateThis_Never", &Menu2D::RateThis_Never);
    c.Method("RateThis_Rate", &Menu2D::RateThis_Rate);
    c.Method("ShowMoreGame", &Menu2D::ShowMoreGame);
    c.Method("SaveName", &Menu2D::SaveName);
    c.Method("LinkSettingsRecord", &Menu2D::LinkSettingsRecord);
    // The work is done by Sys, but registering it here lets it be called by name on the menu like
    // the menu's own actions.
    c.Method("LoadProfile", &Sys::Load);
    c.Method("MainMenuKeyboard", &Menu2D::MainMenuKeyboard);
    c.Method("IsMenuKeyboard", &Menu2D::IsMenuKeyboard);
    DescribeDialogs(c);
}
