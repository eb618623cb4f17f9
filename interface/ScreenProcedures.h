#pragma once
/// The screen show and hide procedures shared by every screen owner (InGameScript, EndGame,
/// Menu2D). A screen is a UiElement whose object carries a CanvasGroup: showing it activates
/// it, fades it in over 0.25 s of real time and slides in its direct children; hiding it fades
/// it out, slides the children out and deactivates it after 0.25 s. Both first stop every
/// sequence on the screen, so a show cancels a pending deactivation. All on real time, so they
/// play at time scale 0.
///
/// A screen whose object carries an audio player plays it as the screen is revealed: its slide
/// sound (interface screens have no other use for one).
///
/// Only direct children slide: a child with a UiElement slides as an element (even if it also
/// has a Button2D), else one with a Button2D slides as a button; grandchildren are left alone.
#include "interface/ClickGate.h"
#include "interface/UiElement.h"

class ScreenProcedures {
  public:
    /// Seconds of real time of a screen's fade and of its deactivation delay.
    static constexpr float kFadeSeconds = 0.25f;

    /// Shows `scr` and restarts the owner's click gate; none does nothing (the gate is untouched).
    static void ShowScreen(UiElement* scr, const ClickGate& gate);
    /// Hides `scr` and restarts the owner's click gate; none does nothing.
    static void HideScreen(UiElement* scr, const ClickGate& gate);

    /// The two halves of ShowScreen, for an owner that adds a step between them (the main
    /// menu's score panel): stops the screen's sequences, activates it, restarts the gate ...
    static void OpenScreen(UiElement& scr, const ClickGate& gate);
    /// ... then starts the fade-in and slides the direct children in.
    static void RevealScreen(UiElement& scr);
};
