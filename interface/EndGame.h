#pragma once
/// The end screen of the last level, on the scene object "Canvas". The victory shows it and
/// opens it for taps; the first press more than 0.5 s of real time after the show clears the
/// stored run, broadcasts "ForgetCheckpoint" (the run's keeper of the checkpoint, in a library
/// above this one, answers it) and returns to the opening scene.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "interface/UiElement.h"

class EndGame : public qv::Behaviour {
  public:
    /// Real seconds after a show before a tap counts.
    static constexpr double kClickDelay = 0.5;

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
