#pragma once
/// "SafeArea": lays its object's children out in a box of the reference size (1280 x 720 canvas
/// units), scaled down uniformly (never up) to fit the object's own rectangle and placed at
/// `anchor` inside it. The object's own rectangle (a dialog's full-screen backdrop) is left as it
/// is. Content made for the reference canvas thus stays whole and reachable in any window
/// shape: 4:3, 21:9, a portrait phone.
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {

class SafeArea : public Component {
  public:
    Vec2 anchor{0.5f, 0.5f};  ///< where the box sits in the rectangle (0..1 on each axis)

    SafeArea();
    ~SafeArea() override;
    SafeArea(const SafeArea&) = delete;
    SafeArea& operator=(const SafeArea&) = delete;

    /// The live safe area on `object`, or nullptr. Looks through the few live ones only, as the
    /// layout asks for every parent of every element.
    static const SafeArea* On(const SceneObject& object);

    static void Describe(ClassInfo<SafeArea>& c);
};

}  // namespace qv
