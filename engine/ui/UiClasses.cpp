/*
 * Registers the interface components and the picture loader with the given registry, behind one
 * module check: when BeginModule refuses "ui", neither the classes nor the asset kind are
 * registered again.
 */
#include "engine/ui/Ui.h"

#include "engine/Assets.h"

namespace qv {

void RegisterUiClasses(ClassRegistry& r) {
    if (!r.BeginModule("ui")) return;
    r.Register<Canvas>("Canvas");
    r.Register<RectTransform>("RectTransform");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Outline>("Outline");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Button>("Button");
    r.Register<EventTrigger>("EventTrigger");
    r.Register<InputField>("InputField");
    r.Register<SafeArea>("SafeArea");
    r.Register<TextMesh>("TextMesh");
    r.Register<GUIText>("GUIText");
    Assets::RegisterKind("Picture", &LoadPictureAsset);
}

}  // namespace qv
