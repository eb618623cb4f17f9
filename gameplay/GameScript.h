#pragma once
/// The level bootstrap: creates the level's in-game HUD from its template.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Template.h"

class GameScript : public qv::Behaviour {
  public:
    qv::TemplateRef inGameHud;  ///< the HUD template (carries InGameScript)

    /// Instantiates `inGameHud` at the origin with no rotation, named "InGameHUD".
    void Awake() override;

    static void Describe(qv::ClassInfo<GameScript>& c);
};
