#pragma once
/// The anim area: animation player ("Animation"), audio player ("AudioSource") and particle
/// effect ("ParticleSystem"), with the asset kinds "AnimationClip" and "AudioClip".
#include "engine/anim/Animation.h"
#include "engine/anim/AudioSource.h"
#include "engine/anim/AudioSystem.h"
#include "engine/anim/ParticleSystem.h"

namespace qv {

class ClassRegistry;

/// Registers the area's component classes and asset kinds. A second call on the same registry does nothing.
void RegisterAnimClasses(ClassRegistry& registry);

}  // namespace qv
