#pragma once
/// Keeps one music track playing across every scene. The first music behaviour to start
/// registers itself, survives level loads and plays its own audio player; a copy in a scene
/// loaded later removes its object when it starts, whatever its clip, so the first track plays
/// on unbroken.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class MusicManager : public qv::Behaviour {
  public:
    /// The registered, surviving music behaviour, or none.
    inline static qv::Ref<MusicManager> Instance;

    void Start() override;
    /// Clears the registration when this is the registered instance; a removed copy leaves it.
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<MusicManager>& c);
};
