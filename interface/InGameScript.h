#pragma once
/// The in-game HUD behaviour: the play and pause screens with their pause, resume and main-menu
/// buttons, and the input gate: whether a held pointer counts as the knight's run input. The gate
/// is closed while the pause screen is up, for 0.3 s of real time after any HUD screen change (so
/// the tap on a HUD button does not start a run), and whenever no HUD is registered. The button
/// handlers act whatever the gate says.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "interface/UiElement.h"

class InGameScript : public qv::Behaviour {
  public:
    /// Which HUD screen is up.
    enum HudType { PlayHud = 0, PauseHud = 1 };

    /// Real seconds a screen change keeps the gate closed.
    static constexpr double kClickDelay = 0.3;

    /// The registered HUD of the current level, or none.
    inline static qv::Ref<InGameScript> Instance;

    double clickableTimer = 0;  ///< real time since start of the last screen change
    bool clickable = false;     ///< the click delay has passed since the last screen change
    int m_type = PlayHud;       ///< the current HudType
    double levelSeconds = 0;    ///< scaled seconds played in this level, for the run's score
    bool countsTime = true;     ///< false once the run is over (RunScore::Clear)

    qv::Ref<UiElement> inGameHud;  ///< the play screen, set with the HUD template
    qv::Ref<UiElement> pauseHud;   ///< the pause screen, set with the HUD template

    /// True exactly when a HUD is registered, its click delay has passed and the play screen is up.
    static bool CanClick();
    /// Stores `type` (a HudType) as the current HUD type.
    void SetHudType(int type);

    /// Shows a HUD screen and restarts the click delay; a screen of none does nothing.
    void ShowScreen(UiElement* scr);
    /// Hides a HUD screen and restarts the click delay; a screen of none does nothing.
    void HideScreen(UiElement* scr);

    /// Pause button: the pause screen replaces the play screen and the time scale becomes 0.
    void OnPauseClicked();
    /// Resume button: the play screen replaces the pause screen and the time scale becomes 1.
    void OnResumeClicked();
    /// Main-menu button: time scale 1, then the opening scene. The stored run stays as it is.
    void MainClicked();

    void Awake() override;
    /// Shows the play screen and enters Playing, time scale 1 included: a pause in the frame that
    /// loaded this level must not carry over into it.
    void Start() override;
    /// The click gate, the level's playing time, and Esc, P or a controller's Start, which pause
    /// and resume as the HUD's buttons do.
    void Update() override;
    /// Adds this level's playing time to the stored run time (RunScore).
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<InGameScript>& c);
};
