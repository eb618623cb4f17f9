#pragma once
/// SettingsHost: puts the settings screen (a template, so the main menu and every level's HUD
/// share one) into the scene when created, and opens it for the button bound to `Open`.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "interface/SettingsScreen.h"

class SettingsHost : public qv::Behaviour {
  public:
    qv::TemplateRef settings;          ///< the settings screen's template
    qv::Ref<SettingsScreen> instance;  ///< the screen made from it

    void Open();

    void Awake() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<SettingsHost>& c);
};
