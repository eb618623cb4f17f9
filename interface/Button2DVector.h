#pragma once
/// Button2DVector: marks the slide direction of an element or button (its anchored position).
/// Every frame it draws a green development line from itself to its parent.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Button2DVector : public qv::Behaviour {
  public:
    void Update() override;

    static void Describe(qv::ClassInfo<Button2DVector>& c);
};
