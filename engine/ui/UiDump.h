#pragma once
/// What on screen takes the pointer, for tests, tools and `--dump-ui`: every active element with
/// an enabled Button or EventTrigger and a raycast target in its subtree, with its text, its
/// rectangle in screen pixels (origin bottom-left, as input scripts give positions) and whether
/// a tap at its centre would reach it now (nothing drawn over it takes the tap first).
#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace qv {

class SceneObject;
class UiEventSystem;

struct PointerTarget {
    SceneObject* object = nullptr;
    std::string name;
    std::string text;  ///< the first label (or input field) in its subtree, empty when none
    ScreenRect rect;
    bool reachable = false;
    bool focused = false;  ///< the keys' focus is on it (UiFocus)
};

/// The pointer targets in draw order (canvases by sorting order, each in pre-order); elements
/// faded to alpha 0 or of no size are left out.
std::vector<PointerTarget> ListPointerTargets(const UiEventSystem& events);

/// `NAME "TEXT" [x0, y0, x1, y1] reachable` (or `covered`), then ` focused` when it has the
/// keys' focus; pixels rounded to whole numbers.
std::string FormatPointerTarget(const PointerTarget& target);

/// Prints the list on the trace channel "dump-ui" each time the screen settles on a new set of
/// targets (the same names and reach for 20 frames, so slides and fades have ended).
class UiDumper {
  public:
    static constexpr const char* kChannel = "dump-ui";
    static constexpr int kSettleFrames = 20;

    void Step(const UiEventSystem& events);
    /// Prints the list as it stands (the run's end).
    static void PrintNow(const UiEventSystem& events);

  private:
    std::string printed_;
    std::string seen_;
    int stableFrames_ = 0;
};

}  // namespace qv
