#pragma once
/// LangTextMesh: fills the referenced 3D text label with the localised string `locID` when it
/// starts; the text is set once.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabels.h"

class LangTextMesh : public qv::Behaviour {
  public:
    std::string locID;
    qv::Ref<qv::TextMesh> textMesh;

    void Start() override;

    static void Describe(qv::ClassInfo<LangTextMesh>& c);
};
