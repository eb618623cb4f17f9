#pragma once
/// "Canvas": the root of an interface tree, drawn over the 3D scene. The canvas is laid out at a
/// reference resolution of 1280 x 720 units and scaled to the screen; for other aspect ratios the
/// scale matches width and height halfway (logarithmically), as the usual canvas scaler does.
/// Canvases draw, and take the pointer, in `sortingOrder` (higher on top; ties: scene order).
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

#include <vector>

namespace qv {

class Canvas : public Component {
  public:
    static constexpr Vec2 kReferenceResolution{1280, 720};
    /// 0 matches the width, 1 the height; halfway between the two.
    static constexpr float kMatchWidthOrHeight = 0.5f;

    int sortingOrder = 0;

    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    /// Every canvas alive in the process, attached or not, in no particular order. The pointer
    /// event system starts from these instead of searching the whole scene every frame.
    static const std::vector<Canvas*>& Alive();
    /// True when `object` has a canvas (one not destroyed), as GetComponent<Canvas>() would find.
    static bool IsOn(const SceneObject& object);

    /// Screen pixels per canvas unit for a screen of `screen` pixels.
    static float ScaleFactor(Vec2 screen);
    /// The nearest canvas above `object` (not counting `object` itself), or nullptr.
    static Canvas* ParentCanvasOf(const SceneObject& object);
    /// The canvas `object` belongs to: its own or the nearest above; nullptr when none.
    static Canvas* Of(const SceneObject& object);

    /// Makes sure the pointer event system runs once a canvas exists.
    void Awake() override;

    static void Describe(ClassInfo<Canvas>& c);
};

}  // namespace qv
