#pragma once
/// Menu2D: the main menu of the opening scene. It owns the sub-screens (score, quit
/// confirmation, more games, rate), keeps the menu state `menuState` (a MenuType) and a click
/// gate that closes for 0.3 s of real time after every screen change, and offers the actions
/// the scene's buttons call: showing and hiding the screens, quitting, the rate answers and the
/// store links. All its timing is real time, so it runs at any time scale.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "interface/Keyboard.h"
#include "interface/UiElement.h"
#include "interface/UploadWindow.h"

class Menu2D : public qv::Behaviour {
  public:
    /// Real seconds a screen change keeps the gate closed.
    static constexpr double kClickDelay = 0.3;

    qv::Ref<UiElement> m_Score;              ///< the score screen
    qv::Ref<UiElement> m_Quit;               ///< the quit confirmation
    qv::Ref<qv::SceneObject> leaderboard;    ///< the leaderboard area of the score screen
    qv::Ref<Keyboard> keyboard;              ///< the on-screen keyboard
    qv::Ref<UiElement> nameConfirmPanel;     ///< no operation uses it
    qv::Ref<UploadWindow> uploadWindow;      ///< the upload confirmation window
    qv::Ref<qv::Button> btnSend;             ///< the score screen's send button
    int leaderboardState = 0;                ///< 1 today, 2 month, 3 all time; set with the scene
    int menuState = 0;                       ///< the current MenuType
    qv::Ref<UiElement> m_MoreGame;           ///< the more-games screen
    qv::Ref<UiElement> m_RateGame;           ///< the rate prompt
    qv::Ref<qv::SceneObject> m_EventSystem;  ///< no operation uses it
    inline static qv::Ref<Menu2D> Instance;  ///< the live menu, or none
    inline static bool IsChecked = false;    ///< no operation uses it
    double clickableTimer = 0;               ///< real time since start of the last screen change
    bool clickable = false;                  ///< the click delay has passed since then
    bool screenChanged = false;              ///< a screen has been shown or hidden in this scene

    /// `menuState` <- `state`; nothing else.
    void SetMenuState(int state);
    /// Shows `scr` (none does nothing). For the score screen it first reads "Gold" into the
    /// record's best score and makes the send button interactive when that is above the last
    /// sent score.
    void ShowScreen(UiElement* scr);
    /// Hides `scr` (none skips the animation); hiding one of the four sub-screens, or none when
    /// one of them is none, returns to MainMenu.
    void HideScreen(UiElement* scr);
    void ShowScore();        ///< ShowScreen(m_Score), then ScoreMenu
    void HideScore();        ///< HideScreen(m_Score)
    void ShowQuitConfirm();  ///< ShowScreen(m_Quit), then ExitMenu
    /// Asks the platform to end the application after this frame; nothing is saved here.
    void Quit();
    void ShowRateMenu();  ///< ShowScreen(m_RateGame), then RateMenu
    /// true: HideScreen(m_RateGame); false: nothing.
    void ShowElements(bool state);
    /// MainMenu and the gate open.
    bool canClick() const;
    /// True when there is no menu (inside a level); otherwise the menu's canClick().
    static bool CanClick();
    /// Whether a tap on the start button may begin the run: no menu, or the menu in MainMenu
    /// with its gate open. The scene's very first frames count as open (no screen has changed
    /// yet), so a tap at once starts the run as it always has.
    static bool StartAllowed();

    /// Scales `panel` from 1 to 0 (or, with `isShow`, activates it and scales from 0 to 1) over
    /// `time` seconds of real time, depth scale 0; a hide ends by deactivating the panel and the
    /// upload window. Start it on the menu. A newer scaling of the same panel ends an older one
    /// at its next step, so a show right after a hide is not undone by the hide's last step; a
    /// `time` of 0 or less goes to the end scale at once.
    qv::Sequence ScaleUIPanel(qv::RectTransform* panel, bool isShow, float time);

    /// Rate prompt answers and store links.
    void RateThis_Later();  ///< `rateCounter` + 4, stored under "RateCounter"
    void RateThis_Never();  ///< -1 under "RateCounter" and in `rateCounter`
    void RateThis_Rate();   ///< RateThis_Never, then Sys::RateGame
    void ShowMoreGame();    ///< Sys::MoreGame
    /// Sys::SaveName.
    void SaveName();

    // ---- Name entry and score dialogs (Menu2DDialogs.cpp). The upload window's panel is its
    // first child, and the panel's children 0, 1 and 2 are the message label and the two
    // elements the message type switches; the leaderboard label is on the second child of the
    // leaderboard's parent. A scene without them is a hook error naming what is missing.
    /// Sys::SaveSendScore, then the send button is no longer interactive.
    void SendScore();
    /// Activates the keyboard and starts its slide in on it.
    void ShowKeyboard();
    void KeyboardEnter();  ///< does nothing
    /// The name confirmation's answer: the typed name (when not empty) becomes the record's
    /// `playerName`, stored with its digest (Sys::SaveName).
    void ConfirmName();
    /// Activates the upload window and grows its panel from scale 0 to 1 in 0.12 s.
    void UploadConfirmShow();
    /// The message `str` in the upload window: type 0 green with panel child 1 shown, 1 green
    /// and 2 orange with child 2 shown, any other type white with both children left as they are.
    void UploadConfirmMessage(const std::string& str, int type);
    /// Asks for a leaderboard refresh (or, with the record's `ch` set, shows the connection
    /// failure), then shrinks the panel in 0.1 s and closes the window.
    void UploadConfirmHide();
    /// UploadConfirmShow, then the upload failure message in orange.
    void ShowPostError();
    /// The leaderboard label's text `str`: orange for type 1, green otherwise.
    void LeaderboardInfo(const std::string& str, int type);
    void GetScoresDataUI(std::string period);  ///< does nothing: no leaderboard service
    void PostScoresDataUI();                   ///< does nothing
    void ClearLeaderboard();                   ///< does nothing
    void ShowArchieve();                       ///< does nothing
    void GetArchievements();                   ///< does nothing

    // ---- Sharing (Menu2DShare.cpp): the localised description with the grouped best score.
    void ShareFacebook();
    void ShareTwitter();
    void ShareVk();
    void ShareToWeChat();  ///< does nothing

    // ---- What the libraries below ask of the main menu, by name (Engine::SendMessage and
    // Engine::Broadcast): the settings record on this object and the keyboard.
    /// "LinkSettingsRecord": becomes the record's `menu` unless another menu on the object did.
    void LinkSettingsRecord();
    /// "MainMenuKeyboard": `keyboard` when this is the record's menu, else none.
    Keyboard* MainMenuKeyboard();
    /// "IsMenuKeyboard", for `quorvel check`: true when this menu holds `k` and has the settings
    /// record beside it, else none (so one menu's "no" does not hide another's "yes").
    qv::Arg IsMenuKeyboard(Keyboard* k);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<Menu2D>& c);

  private:
    bool IsSubScreen(const UiElement* scr) const;
    /// The dialogs' and shares' methods reachable by name, and their `quorvel check` rules.
    static void DescribeDialogs(qv::ClassInfo<Menu2D>& c);
    /// The upload window's panel (its first child's rectangle).
    qv::RectTransform& UploadPanel() const;
    /// The grouped text of `str`, a whole number (no operation calls it).
    static std::string FormatNum(const std::string& str);
    /// The localised "share_desc" with the grouped best score and `title`.
    static std::string GetDesc(const std::string& title);
    // Panel (by instance id) -> the token of its newest scaling sequence.
    std::unordered_map<uint64_t, uint64_t> panelScaling_;
    uint64_t lastScaling_ = 0;
};
