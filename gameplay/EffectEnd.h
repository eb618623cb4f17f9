#pragma once
/// An effect object made by a death, a kill or a trap (particles and their sound) goes once its
/// particles and sounds have all ended, so a knight dying for hours in one level leaves nothing
/// behind. Looping particles never end, and keep their object.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace qv {
class SceneObject;
}

class EffectEnd : public qv::Behaviour {
  public:
    /// Makes the template `name` at `at` and plays its particles; the effect destroys itself once
    /// it is over.
    static qv::SceneObject* Play(const std::string& name, qv::Vec3 at);
    void Update() override;
};
