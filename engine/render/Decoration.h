#pragma once
/// A behaviour that draws in the picture only: every gathered frame asks each live one to add its
/// shapes, after the scene's own. It may read the scene but never changes it, so what it draws can
/// follow the game's state (a plate's wiring lighting up) without the game noticing: a run plays
/// the same, frame for frame, drawn or headless.
#include "engine/Component.h"
#include "engine/render/FrameDescription.h"

namespace qv {

class Decoration : public Behaviour {
  public:
    virtual void Decorate(FrameDescription& frame) const = 0;
};

}  // namespace qv
