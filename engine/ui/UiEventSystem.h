#pragma once
/// The pointer event system of the canvas, run at the start of the frame's step 6 (before the
/// behaviours' Update). Each frame it hit-tests the latched pointer against the active raycast
/// targets (Image, Text) of every canvas, topmost first: canvases by sorting order, and within a
/// canvas later siblings and deeper children on top. Alpha does not matter, so a screen fading
/// in takes clicks. The hit target's handler is the nearest object from it upwards with an
/// enabled Button or EventTrigger; a hit without one (a blocker) absorbs the pointer.
///
/// Events: enter/exit when the handler under the pointer changes; down on a press; up (to the
/// pressed handler) on a release; click when the release is over the same handler as the press.
/// A non-interactive Button absorbs its click without running `onClick`.
#include <array>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace qv {

class Canvas;

class UiEventSystem : public Subsystem {
  public:
    std::vector<Stage> Stages() const override { return {Stage::UiEvents}; }
    void OnStage(Stage stage) override;

    /// The screen in pixels (the front end sets the window's drawable size; 1280 x 720 headless).
    void SetScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 ScreenSize() const { return screen_; }
    UiLayout Layout() const { return UiLayout(screen_); }

    /// The topmost active raycast target under `point` (screen pixels), or nullptr.
    SceneObject* RaycastTop(Vec2 point) const;
    /// The object whose handlers receive events for a hit on `target`, or nullptr (absorbed).
    static SceneObject* HandlerOf(SceneObject* target);

    /// The handler pressed and not yet released, and the one under the pointer (or nullptr).
    SceneObject* Pressed() const { return pressed_.Get(); }
    SceneObject* Hovered() const { return hovered_.Get(); }

    /// A canvas and where it stands in the scene's walk (for ordering canvases).
    struct CanvasPlace {
        static constexpr size_t kDepth = 64;
        std::array<size_t, kDepth> path;
        size_t depth = 0;
        Canvas* canvas = nullptr;
    };
    /// The places found while the tree kept its shape (SceneObject::StructureEpoch).
    struct PlaceCache {
        uint64_t epoch = ~uint64_t{0};
        std::vector<CanvasPlace> places;
    };

  private:
    void UpdateHover(SceneObject* handler);
    void Press(SceneObject* handler);
    void Release(SceneObject* handler);
    static void Fire(SceneObject* handler, PointerEvent e);

    Vec2 screen_{1280, 720};
    Ref<SceneObject> pressed_;
    Ref<SceneObject> hovered_;
    // Kept between hit tests so the one a frame makes allocates nothing.
    mutable std::vector<const CanvasPlace*> places_;
    mutable PlaceCache knownPlaces_;
    mutable std::vector<Canvas*> canvases_;
    mutable std::vector<const SceneObject*> passThrough_;
};

}  // namespace qv
