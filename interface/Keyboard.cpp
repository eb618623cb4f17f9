/*
 * Edits one shared text from key presses and slides the keyboard panel in and out. PrintSymbol is
 * the path for both typed symbols and deletions: it changes `keyboardString`, trims it and copies
 * it to the input field. Holding backspace runs BackspacePress as a sequence, which calls
 * PrintSymbol again at intervals of scaled time. ShowYield and HideYield move the panel on real
 * time and share the counter `slide_`, by which a newer slide ends an older one.
 */
#include "interface/Keyboard.h"

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "interface/Utf8Text.h"

namespace {
double Now() {
    return qv::Time().realtimeSinceStartup;
}

/// The rectangle's height in its own units: its anchor box's share of the parent's height
/// plus its size delta. The outermost canvas counts as the reference canvas's height.
float LocalHeight(const qv::SceneObject& o) {
    const auto* rt = o.GetComponent<qv::RectTransform>();
    const bool outermostCanvas = o.GetComponent<qv::Canvas>() && !qv::Canvas::ParentCanvasOf(o);
    if (!rt || outermostCanvas) return qv::Canvas::kReferenceResolution.y;
    const float span = rt->anchorMax.y - rt->anchorMin.y;
    // The parent's height matters only when the anchors span some of it, so the recursion ends at
    // a rectangle of fixed height. Anchors 0 to 0.5 in a parent 600 high with a size delta of 20
    // give 320.
    const float parent = (span != 0 && o.Parent()) ? LocalHeight(*o.Parent()) : 0;
    return parent * span + rt->sizeDelta.y;
}
}  // namespace

qv::RectTransform& Keyboard::Rect() const {
    return Owner().Require<qv::RectTransform>();
}

float Keyboard::HalfHeight() const {
    (void)Rect();
    return LocalHeight(Owner()) / 2;
}

void Keyboard::PrintSymbol(std::string s) {
    // Lowered first, so that shift alone decides the case: "A" types "a" with shift off.
    std::string t = Utf8Text::Lower(s);
    if (isShiftPressed) t = Utf8Text::Upper(t);
    // Lowered again for the comparison, because with shift on the command has just become
    // "BACKSPACE".
    if (Utf8Text::Lower(t) == "backspace") {
        keyboardString = Utf8Text::DropLast(keyboardString);
    } else {
        keyboardString += t;
    }
    // After the case change: an upper-cased letter may be longer than the small one.
    keyboardString = Utf8Text::Head(keyboardString, kMaxLength);
    inputField->text = keyboardString;
}

void Keyboard::BackspacePressUI(bool state) {
    qv::Ref<Keyboard> host = qv::AnswerAs<Keyboard>(GetEngine().Broadcast("MainMenuKeyboard"));
    if (!state) {
        if (Keyboard* h = host.Get()) h->StopAllSequences();
        return;
    }
    // The first deletion comes before the host is checked, so the letter is gone even when one of
    // the errors below is thrown.
    PrintSymbol("backspace");
    if (!host) {
        throw qv::Error("Keyboard on '" + Owner().Name() +
                        "': there is no main menu keyboard to run the backspace repeat on");
    }
    // The repeat is this keyboard's routine; hosted on another keyboard it could outlive this one.
    if (host.Get() != this) {
        throw qv::Error("Keyboard on '" + Owner().Name() + "' is not the main menu's keyboard (that is on '" +
                        host->Owner().Name() + "')");
    }
    host->StartSequence(BackspacePress(true));
}

qv::Sequence Keyboard::BackspacePress(bool state) {
    double next = qv::Time().time + kRepeatDelay;
    for (;;) {
        // Tested before the deletion, so a pointer let go between two frames costs no further
        // letter.
        if (!state || !qv::Input().pointerHeld) co_return;
        if (qv::Time().time > next) {
            PrintSymbol("backspace");
            // Counted from now and not from the missed moment, so a frame of 0.3 s deletes one
            // letter and leaves no backlog to catch up.
            next = qv::Time().time + kRepeatPeriod;
        }
        co_await qv::NextFrame{};
    }
}

void Keyboard::ShiftPress() {
    isShiftPressed = !isShiftPressed;
    UpdateButtonSymbols();
}

void Keyboard::UpdateButtonSymbols() {
    // `shiftFlag` records what the labels show, so a call without a change of shift leaves them
    // alone.
    if (shiftFlag == isShiftPressed) return;
    shiftFlag = isShiftPressed;
    qv::SceneObject& keys = *keyboard;
    for (size_t k = 0; k < keys.ChildCount(); ++k) {
        qv::SceneObject& key = *keys.Child(k);
        const bool isShiftKey = Utf8Text::Lower(key.Name()) == "shift";
        for (size_t i = 0; i < key.ChildCount(); ++i) {
            qv::SceneObject& c = *key.Child(i);
            if (c.Name() == "Text") {
                if (auto* label = c.GetComponent<qv::Text>()) {
                    label->text =
                        isShiftPressed ? Utf8Text::Upper(label->text) : Utf8Text::Lower(label->text);
                }
            }
            if (isShiftKey && c.Name() == "Picture") {
                if (auto* image = c.GetComponent<qv::Image>()) {
                    image->color = isShiftPressed ? kPressedColor : kNormalColor;
                }
            }
        }
    }
}

// This and the three colour operations after it act on the object passed in, not on a field, so
// the same handlers serve every key. A null argument throws.
void Keyboard::CharColorNormal(qv::Text* label) {
    if (!label) throw qv::Error("CharColorNormal: no label given");
    label->color = kNormalColor;
}

void Keyboard::CharColorPressed(qv::Text* label) {
    if (!label) throw qv::Error("CharColorPressed: no label given");
    label->color = kPressedColor;
}

void Keyboard::ImageColorNormal(qv::Image* image) {
    if (!image) throw qv::Error("ImageColorNormal: no image given");
    image->color = kNormalColor;
}

void Keyboard::ImageColorPressed(qv::Image* image) {
    if (!image) throw qv::Error("ImageColorPressed: no image given");
    image->color = kPressedColor;
}

void Keyboard::Show() {
    StartSequence(ShowYield());
}

qv::Sequence Keyboard::ShowYield() {
    // Show and hide draw from the same counter. If a show takes 1 and a hide then takes 2, the
    // show finds 1 != 2 at its next step and returns without touching the panel or the blocker
    // again.
    const uint64_t mine = ++slide_;
    const double start = Now();
    Owner().SetActive(true);
    blocker->SetActive(true);
    const float h = HalfHeight();
    for (;;) {
        if (mine != slide_) co_return;  // a hide began since
        // Progress comes from elapsed real time, not from a frame count, so the slide also runs at
        // time scale 0. After 0.1 s v is 0.4, and with h = 150 the panel stands at -30.
        const float v = static_cast<float>((Now() - start) * kSlideSpeed);
        qv::RectTransform& r = Rect();
        r.anchoredPosition.y = qv::Lerp(-h, h, qv::Clamp01(v));
        if (v >= 1) break;
        co_await qv::NextFrame{};
    }
    // The panel rests one frame at its end before the blocker lifts. Another slide may begin in
    // that frame, hence the second check of the counter.
    co_await qv::NextFrame{};
    if (mine != slide_) co_return;
    Rect().anchoredPosition.y = h;
    blocker->SetActive(false);
    isVisible = true;
}

void Keyboard::Hide() {
    StartSequence(HideYield());
}

qv::Sequence Keyboard::HideYield() {
    const uint64_t mine = ++slide_;
    // Cleared before the first step, whereas ShowYield sets it after its last, so a panel on its
    // way out no longer counts as shown.
    isVisible = false;
    const double start = Now();
    blocker->SetActive(true);
    const float h = HalfHeight();
    for (;;) {
        if (mine != slide_) co_return;  // a show began since
        const float v = static_cast<float>((Now() - start) * kSlideSpeed);
        Rect().anchoredPosition.y = qv::Lerp(h, -h, qv::Clamp01(v));
        if (v >= 1) break;
        co_await qv::NextFrame{};
    }
    co_await qv::NextFrame{};
    if (mine != slide_) co_return;
    Rect().anchoredPosition.y = -h;
    Owner().SetActive(false);
}

// The text is stored at full length here and in GetString; the limit of kMaxLength is applied by
// the next PrintSymbol.
void Keyboard::SetKeybordString(qv::Text* label) {
    if (!label) throw qv::Error("SetKeybordString: no label given");
    keyboardString = label->text;
}

std::string Keyboard::GetString(std::string str) {
    keyboardString = std::move(str);
    return keyboardString;
}

void Keyboard::Start() {
    // With shift off, this makes the flag differ from the state, so the refresh below does run and
    // gives the labels and the shift picture their unshifted look.
    shiftFlag = true;
    UpdateButtonSymbols();
}

void Keyboard::Describe(qv::ClassInfo<Keyboard>& c) {
    c.Field("keyboard", &Keyboard::keyboard);
    c.Field("inputField", &Keyboard::inputField);
    c.Field("isShiftPressed", &Keyboard::isShiftPressed);
    c.Field("isVisible", &Keyboard::isVisible);
    c.Field("labelRT", &Keyboard::labelRT);
    c.Field("blocker", &Keyboard::blocker);
    c.Field("shiftFlag", &Keyboard::shiftFlag);
    c.Method("PrintSymbol", &Keyboard::PrintSymbol);
    c.Method("BackspacePressUI", &Keyboard::BackspacePressUI);
    c.Method("ShiftPress", &Keyboard::ShiftPress);
    c.Method("UpdateButtonSymbols", &Keyboard::UpdateButtonSymbols);
    c.Method("CharColorNormal", &Keyboard::CharColorNormal);
    c.Method("CharColorPressed", &Keyboard::CharColorPressed);
    c.Method("ImageColorNormal", &Keyboard::ImageColorNormal);
    c.Method("ImageColorPressed", &Keyboard::ImageColorPressed);
    c.Method("Show", &Keyboard::Show);
    c.Method("Hide", &Keyboard::Hide);
    c.Method("SetKeybordString", &Keyboard::SetKeybordString);
    c.Sequence("BackspacePress", &Keyboard::BackspacePress);
    c.Sequence("ShowYield", &Keyboard::ShowYield);
    c.Sequence("HideYield", &Keyboard::HideYield);
    // The backspace repeat runs on the menu's keyboard: any other keyboard's press is refused.
    // The built menus answer whether they hold this one (the check changes nothing on it).
    c.Check([](const Keyboard& k, std::vector<qv::FieldFault>& out) {
        // BackspacePressUI looks for its host only when the key is pressed. Asking here reports a
        // keyboard no menu holds without waiting for that press to throw.
        const qv::Arg held = k.GetEngine().Broadcast("IsMenuKeyboard", const_cast<Keyboard*>(&k));
        if (held.IsNone()) {
            out.push_back({"",
                           "this Keyboard is not the keyboard of the main menu (Menu2D.keyboard beside "
                           "VarnokGlobals): its backspace repeat would have no host"});
        }
    });
}
