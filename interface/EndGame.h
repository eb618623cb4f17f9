#pragma once
/// The end screen of the last level, on the scene object "Canvas". The victory shows it and
/// opens it for taps; the first press more than 0.5 s of real time after the show clears the
/// stored run and returns to the opening scene.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "interface/UiElement.h"

class EndGame : public qv::Behaviour {
  public:
    /// Real seconds after a show before a tap counts.
    static constexpr double kClickDelay = 0.5;

    /// Called by the tap that clears the run, after the zeros are stored, so the run's keeper of
    /// the checkpoint forgets it too. The gameplay library sets it when it registers its classes.
    inline static void (*forgetCheckpoint)() = nullptr;

    qv::Ref<UiElement> m_GameEnd;  ///< the end screen element, set with the scene
    double clickableTimer = 0;     ///< real time since start of the last screen show
    bool clickable = false;        ///< the click delay has passed since the show
    bool canMove = false;          ///< taps are accepted
    bool scored = false;           ///< the run's score has been recorded (RunScore)

    /// Shows `scr` with the shared screen procedure and restarts the click delay.
    void ShowScreen(UiElement* scr);
    /// ShowScreen(m_GameEnd), then accept taps. Bindable; nothing in the game calls it.
    void ShowText();

    void Awake() override;
    void Update() override;

    static void Describe(qv::ClassInfo<EndGame>& c);
};
