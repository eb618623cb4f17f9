#pragma once
/// The click gate of a screen owner (InGameScript, EndGame, Menu2D): a view of the owner's own
/// `clickableTimer` and `clickable` fields. A screen change closes the gate at once; the owner's
/// per-frame step opens it once real time is past the change by the owner's click delay.
///
///   ScreenProcedures::ShowScreen(scr, ClickGate{clickableTimer, clickable});
///   ClickGate{clickableTimer, clickable}.Step(kClickDelay);   // in Update
struct ClickGate {
    float& clickableTimer;  ///< real time since start of the last screen change
    bool& clickable;        ///< the click delay has passed since then

    /// A screen change now: timer = real time since start, gate closed.
    void Restart() const;
    /// Opens the gate when real time since start is strictly past the timer plus `delay`
    /// seconds; never closes it.
    void Step(double delay) const;
};
