/*
 * Opens and closes interface screens by starting timed sequences on the screen's own UiElement and
 * sliding its direct children. Showing runs OpenScreen and then RevealScreen; the order matters,
 * because OpenScreen stops the screen's sequences and would cut off a fade already started. Both
 * directions restart the owner's click gate.
 */
#include "interface/ScreenProcedures.h"

#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "interface/Button2D.h"

namespace {
template <class ElementFn, class ButtonFn>
void ForEachSlidingChild(const UiElement& scr, ElementFn element, ButtonFn button) {
    const qv::SceneObject& o = scr.Owner();
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        qv::SceneObject* child = o.Child(i);
        if (UiElement* e = child->GetComponent<UiElement>())
            element(*e);
        else if (Button2D* b = child->GetComponent<Button2D>())
            button(*b);
    }
}
}  // namespace

void ScreenProcedures::OpenScreen(UiElement& scr, const ClickGate& gate) {
    scr.StopAllSequences();
    scr.Owner().SetActive(true);
    gate.Restart();
}

void ScreenProcedures::RevealScreen(UiElement& scr) {
    // A screen's own audio player is its slide sound, heard as its content slides in.
    if (auto* sound = scr.Owner().GetComponent<qv::AudioSource>()) sound->Play();
    scr.StartSequence(scr.CanvasGroupAlpha(1, kFadeSeconds));
    ForEachSlidingChild(
        scr, [](UiElement& e) { e.Show(); }, [](Button2D& b) { b.Show(); });
}

void ScreenProcedures::ShowScreen(UiElement* scr, const ClickGate& gate) {
    if (!scr) return;
    OpenScreen(*scr, gate);
    RevealScreen(*scr);
}

void ScreenProcedures::HideScreen(UiElement* scr, const ClickGate& gate) {
    if (!scr) return;
    // Has to precede the new fade and the DisableDelay below, which it would otherwise stop too.
    scr->StopAllSequences();
    scr->StartSequence(scr->CanvasGroupAlpha(0, kFadeSeconds));
    gate.Restart();
    ForEachSlidingChild(
        *scr, [](UiElement& e) { e.Hide(); }, [](Button2D& b) { b.Hide(); });
    // DisableDelay waits one frame beyond the fade time, so the fade reaches 0 before the object
    // goes inactive.
    scr->StartSequence(scr->DisableDelay(kFadeSeconds));
}
