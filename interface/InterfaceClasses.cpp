/*
 * Enters the interface behaviours into a class registry, each under a string equal to its C++
 * class name. A new behaviour of this module needs its include and its Register line here.
 */
#include "interface/InterfaceClasses.h"

#include "engine/ClassRegistry.h"
#include "interface/Button2D.h"
#include "interface/Button2DVector.h"
#include "interface/EndGame.h"
#include "interface/HudStatus.h"
#include "interface/InGameScript.h"
#include "interface/Keyboard.h"
#include "interface/ScreenOwner.h"
#include "interface/SettingsHost.h"
#include "interface/SettingsScreen.h"
#include "interface/UiElement.h"
#include "interface/UploadWindow.h"

void RegisterInterfaceClasses(qv::ClassRegistry& r) {
    // The early return comes before the first Register, so a repeated call cannot enter a name
    // twice.
    if (!r.BeginModule("interface")) return;
    r.Register<UiElement>("UiElement");
    r.Register<Button2D>("Button2D");
    r.Register<Button2DVector>("Button2DVector");
    r.Register<ScreenOwner>("ScreenOwner");
    r.Register<InGameScript>("InGameScript");
    r.Register<EndGame>("EndGame");
    r.Register<Keyboard>("Keyboard");
    r.Register<UploadWindow>("UploadWindow");
    r.Register<HudStatus>("HudStatus");
    r.Register<SettingsScreen>("SettingsScreen");
    r.Register<SettingsHost>("SettingsHost");
}
