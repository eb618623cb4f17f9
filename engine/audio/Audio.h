#pragma once
/// The audio area: the audio player ("AudioSource"), its asset kind "AudioClip", and the logical
/// timeline that a front end's audio backend mirrors.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace qv {

class ClassRegistry;

/// Registers the area's component classes and asset kinds. A second call on the same registry does nothing.
void RegisterAudioClasses(ClassRegistry& registry);

}  // namespace qv
