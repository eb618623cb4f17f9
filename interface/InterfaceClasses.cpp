#include "interface/InterfaceClasses.h"

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/Button2D.h"
#include "interface/Button2DVector.h"
#include "interface/ScreenOwner.h"
#include "interface/UiElement.h"
#include "localisation/Lang.h"
#include "localisation/LangGuiText.h"
#include "localisation/LangTextMesh.h"

void RegisterInterfaceClasses() {
    qv::RegisterUiClasses();
    auto& r = qv::ClassRegistry::Get();
    r.Ensure<UiElement>("UiElement");
    r.Ensure<Button2D>("Button2D");
    r.Ensure<Button2DVector>("Button2DVector");
    r.Ensure<ScreenOwner>("ScreenOwner");
    r.Ensure<Lang>("Lang");
    r.Ensure<LangGuiText>("LangGuiText");
    r.Ensure<LangTextMesh>("LangTextMesh");
}
