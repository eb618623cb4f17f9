#pragma once
/// The anim area: the animation player ("Animation") and its asset kind "AnimationClip".
#include "engine/anim/Animation.h"

namespace qv {

class ClassRegistry;

/// Registers the area's component classes and asset kinds. A second call on the same registry does nothing.
void RegisterAnimClasses(ClassRegistry& registry);

}  // namespace qv
