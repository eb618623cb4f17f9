#pragma once
/// LangGuiText: fills the legacy screen text label ("GUIText") on its own object with the
/// localised string `locID` when it starts; the text is set once.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class LangGuiText : public qv::Behaviour {
  public:
    std::string locID;

    void Start() override;

    static void Describe(qv::ClassInfo<LangGuiText>& c);
};
