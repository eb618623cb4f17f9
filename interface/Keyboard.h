#pragma once
/// Keyboard: the on-screen keyboard of the main menu, on a panel of the menu's canvas. The panel
/// slides up by half its height past its anchor to show and back down to hide (0.25 s of real
/// time each); the keys are the direct children of `keyboard`, and their interface events call
/// the operations below. Typed symbols collect in `keyboardString`, one text for the whole
/// process (it survives level loads), at most 15 code points, mirrored into `inputField`.
/// A held backspace repeats on scaled game time: once at the press, again 0.5 s later, then
/// every 0.06 s, never more than once a frame, until the release or the pointer lets go.
///
/// Key structure, found by name: a key's direct child "Text" carries its label; the key named
/// "shift" (any case) has a direct child "Picture" whose image shows the shift state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabels.h"

class Keyboard : public qv::Behaviour {
  public:
    /// Code points `keyboardString` holds at most.
    static constexpr std::size_t kMaxLength = 15;
    /// Scaled seconds from a backspace press to its first repeat, and between later repeats.
    static constexpr double kRepeatDelay = 0.5;
    static constexpr double kRepeatPeriod = 0.06;
    /// A slide takes 1 / kSlideSpeed seconds of real time.
    static constexpr float kSlideSpeed = 4;
    static constexpr qv::Color kNormalColor = qv::Color::FromBytes(128, 128, 128, 255);
    static constexpr qv::Color kPressedColor = qv::Color::FromBytes(45, 45, 45, 255);

    qv::Ref<qv::SceneObject> keyboard;         ///< the key container; its direct children are the keys
    qv::Ref<qv::InputField> inputField;        ///< shows the typed text
    bool isShiftPressed = false;               ///< shift is on
    bool isVisible = false;                    ///< the panel is fully shown
    qv::Ref<qv::RectTransform> labelRT;        ///< set with the scene; no operation reads it
    qv::Ref<qv::SceneObject> blocker;          ///< active while the panel slides
    inline static std::string keyboardString;  ///< the typed text, shared by every keyboard
    bool shiftFlag = false;                    ///< the shift state last applied to the key labels

    /// Types `s` in the shift state's case; "backspace" (any case) deletes the last letter.
    void PrintSymbol(std::string s);
    /// true: deletes one letter and starts the repeat on the menu's keyboard (an error when
    /// there is none, or when it is another keyboard); false: stops every sequence on it. The
    /// menu's keyboard is the answer to the broadcast "MainMenuKeyboard", which the main menu
    /// of the global settings record gives (its library sits above this one).
    void BackspacePressUI(bool state);
    /// The backspace repeat, on scaled time; it ends when `state` is false or the pointer is
    /// no longer held (a release that never came: the key deactivated, the focus lost).
    qv::Sequence BackspacePress(bool state);
    void ShiftPress();
    /// Re-cases every key label and recolours the shift picture if shift changed since the
    /// last refresh.
    void UpdateButtonSymbols();
    void CharColorNormal(qv::Text* label);
    void CharColorPressed(qv::Text* label);
    void ImageColorNormal(qv::Image* image);
    void ImageColorPressed(qv::Image* image);
    /// Starts ShowYield on this keyboard (the panel must be active).
    void Show();
    /// Slides the panel in; a hide still running stops where it is.
    qv::Sequence ShowYield();
    /// Starts HideYield on this keyboard.
    void Hide();
    /// Slides the panel out and deactivates it; a show still running stops where it is.
    /// `blocker` is left active.
    qv::Sequence HideYield();
    /// `keyboardString` = the label's text; the input field keeps its text until the next symbol.
    void SetKeybordString(qv::Text* label);
    /// `keyboardString` = `str`; returns it.
    static std::string GetString(std::string str);

    void Start() override;

    static void Describe(qv::ClassInfo<Keyboard>& c);

  private:
    qv::RectTransform& Rect() const;
    float HalfHeight() const;
    /// Counts slides so that the newest one ends any older one at its next step.
    uint64_t slide_ = 0;
};
