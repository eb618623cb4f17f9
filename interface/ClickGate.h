#pragma once
/// The click gate of a screen owner (InGameScript, EndGame, Menu2D): a view of the owner's own
/// `clickableTimer` and `clickable` fields. A screen change closes the gate at once; the owner's
/// per-frame step opens it once real time is past the change by the owner's click delay.
///
///   ScreenProcedures::ShowScreen(scr, ClickGate{clickableTimer, clickable});
///   ClickGate{clickableTimer, clickable}.Step(kClickDelay);   // in Update
///
/// The timer is a double, as the clock it is read from: a float would round a change at 0.02 s
/// down to 0.0199999996 and open the gate one frame early.
struct ClickGate {
    /// Clock rounding allowed when a frame lands exactly on the end of the delay: real time is
    /// a sum of frame lengths, so "0.02 + 0.3" and the sum of sixteen 0.02 s frames differ in
    /// the last bits. Far below any frame length.
    static constexpr double kClockSlack = 1e-6;

    double& clickableTimer;  ///< real time since start of the last screen change
    bool& clickable;         ///< the click delay has passed since then

    /// A screen change now: timer = real time since start, gate closed.
    void Restart() const;
    /// Opens the gate when real time since start is past the timer plus `delay` seconds (a frame
    /// that lands on the end of the delay, within clock rounding, keeps it closed); never closes it.
    void Step(double delay) const;
};
