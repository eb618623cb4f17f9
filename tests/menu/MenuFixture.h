#pragma once
// A main menu built in code: the menu object with Menu2D and VarnokGlobals, the four sub-screens
// (each with one sliding element), the send button and the upload window with its panel. The
// game's own settings and text tables are the resources, the store is in memory and addresses
// are recorded.
#include <filesystem>

#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "menu/Menu2D.h"
#include "platform/QuitRequest.h"
#include "platform/UrlOpener.h"
#include "services/VarnokGlobals.h"
#include "tests/interface/InterfaceFixture.h"
#include "tests/support/Classes.h"

namespace qv::test {

inline void UseGameResources() {
    Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
}

class MenuTest : public InterfaceTest {
  protected:
    void SetUp() override {
        ResetProcessStateUpTo<Classes::Menu>();
        UseGameResources();
        Prefs::OpenMemory();
        Service<UrlOpener>::Reset();
        InterfaceTest::SetUp();
        RegisterClassesUpTo<Classes::Menu>();
    }

    /// The menu object with its screens; `withMenu` false leaves Menu2D off (settings only).
    void BuildMenu(bool withMenu = true) {
        score = MakeScreen("ScoreScreen");
        MakeElement("ScoreTitle", &score->Owner(), {0, 100}, Vec2{0, 50});
        quit = MakeScreen("QuitScreen");
        rate = MakeScreen("RateScreen");
        more = MakeScreen("MoreScreen");
        other = MakeScreen("OtherScreen");
        SceneObject* send = MakeRect("SendButton", &score->Owner(), {0, -100});
        send->AddComponent<Image>();
        sendButton = send->AddComponent<Button>();
        sendButton->interactable = false;
        uploadWindow = MakeRect("UploadWindow", nullptr, {0, 0});
        panel = MakeRect("UploadPanel", uploadWindow, {0, 0})->GetComponent<RectTransform>();
        for (UiElement* s : {score, quit, rate, more, other}) s->Owner().SetActive(false);

        menuObject = E().CreateObject("Menu");
        if (withMenu) {
            menu = menuObject->AddComponent<Menu2D>();
            menu->m_Score = score;
            menu->m_Quit = quit;
            menu->m_RateGame = rate;
            menu->m_MoreGame = more;
            menu->btnSend = sendButton;
            menu->uploadWindow = uploadWindow->AddComponent<UploadWindow>();
        }
        menuObject->AddComponent<VarnokGlobals>();
        Steps(1);
    }
    bool Shown(UiElement* s) const { return s->Owner().ActiveSelf(); }
    RecordingUrlOpener& Opened() { return dynamic_cast<RecordingUrlOpener&>(Service<UrlOpener>::Get()); }

    SceneObject* menuObject = nullptr;
    Menu2D* menu = nullptr;
    UiElement* score = nullptr;
    UiElement* quit = nullptr;
    UiElement* rate = nullptr;
    UiElement* more = nullptr;
    UiElement* other = nullptr;
    Button* sendButton = nullptr;
    SceneObject* uploadWindow = nullptr;
    RectTransform* panel = nullptr;
};

}  // namespace qv::test
