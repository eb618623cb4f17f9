#pragma once
/// "RectTransform": the rectangle of an element on the interface canvas, placed relative to its
/// parent's rectangle by anchors, pivot, anchored position and size delta. Its scale is the
/// owning scene object's local scale, so there is one scale per object as in the engines we
/// mirror. All values are in canvas units (the 1280 x 720 reference canvas).
#include <optional>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};  ///< parent-relative corner of the anchor box (0..1)
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    ///< own-relative point that anchoredPosition places (0..1)
    Vec2 anchoredPosition;     ///< pivot offset from the anchor reference point
    Vec2 sizeDelta{100, 100};  ///< size minus the anchor box's size

    /// The owner's local scale (x, y scale the rectangle; z is kept for 3D parents).
    Vec3 LocalScale() const;
    void SetLocalScale(Vec3 scale);

    static void Describe(ClassInfo<RectTransform>& c);
};

/// An axis-aligned rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    /// Edges count as inside.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// Layout of the canvas tree for one screen size.
class UiLayout {
  public:
    /// Screen pixels per canvas unit for `screen` pixels (see Canvas::ScaleFactor).
    explicit UiLayout(Vec2 screen) : screen_(screen) {}

    /// The object's rectangle on screen, through its parents up to its canvas. An object without
    /// a RectTransform fills its parent. None when the object is not under a canvas.
    std::optional<ScreenRect> RectOf(const SceneObject& object) const;
    /// The object's pivot on screen (the interface's "world position"); none off-canvas.
    std::optional<Vec2> PivotOf(const SceneObject& object) const;

    Vec2 Screen() const { return screen_; }

    /// One element's frame: where its local origin (its pivot) lies on screen, screen pixels per
    /// local unit on each axis, and its size and pivot in local units. Walks down a tree frame by
    /// frame (the event system) instead of climbing to the canvas for every object.
    struct Frame {
        Vec2 origin;
        Vec2 unit;
        Vec2 size;
        Vec2 pivot;
    };
    /// The frame of an outermost canvas: the whole screen.
    Frame CanvasFrame() const;
    /// The frame of `child` inside its parent's frame `parent`.
    static Frame ChildFrame(const Frame& parent, const SceneObject& child);
    static ScreenRect RectOf(const Frame& f);

  private:
    std::optional<Frame> FrameOf(const SceneObject& object) const;
    Vec2 screen_;
};

}  // namespace qv
