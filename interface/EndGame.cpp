#include "interface/EndGame.h"

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Trace.h"
#include "interface/ClickGate.h"
#include "interface/RunScore.h"
#include "interface/ScreenProcedures.h"
#include "localisation/GTXTManager.h"

void EndGame::ShowScreen(UiElement* scr) {
    // The run is won when its end screen shows: that is when its score is taken, once.
    if (scr && scr == m_GameEnd.Get() && !scored) {
        scored = true;
        RunScore::RecordVictory();
    }
    ScreenProcedures::ShowScreen(scr, ClickGate{clickableTimer, clickable});
}

void EndGame::ShowText() {
    ShowScreen(m_GameEnd.Get());
    canMove = true;
}

void EndGame::Awake() {
    GTXTManager::GetInstance().Init();
}

void EndGame::Update() {
    ClickGate{clickableTimer, clickable}.Step(kClickDelay);
    if (!canMove || !clickable || !qv::Input().pointerPressed) return;
    qv::Prefs::Get().SetInt("deaths", 0);
    qv::Prefs::Get().SetInt("checkpointLevel", 0);
    RunScore::Clear();
    GetEngine().Broadcast("ForgetCheckpoint");
    qv::Trace::Line("levels", "run cleared");
    // A pause during the victory leaves the time scale at 0; the opening scene runs on scaled time.
    GetEngine().SetTimeScale(1);
    GetEngine().RequestLoad("opening");
}

void EndGame::Describe(qv::ClassInfo<EndGame>& c) {
    c.Field("m_GameEnd", &EndGame::m_GameEnd);
    c.Method("ShowScreen", &EndGame::ShowScreen);
    c.Method("ShowText", &EndGame::ShowText);
}
