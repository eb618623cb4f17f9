/*
 * Ties the level-data class names of the interface components to their types in the registry that
 * ClassRegistry::Get() returns, and sets LoadPictureAsset as loader of the "Picture" asset kind.
 */
#include "engine/ui/Ui.h"

#include "engine/Assets.h"

namespace qv {

void RegisterUiClasses() {
    ClassRegistry& r = ClassRegistry::Get();
    r.Ensure<Canvas>("Canvas");
    r.Ensure<RectTransform>("RectTransform");
    r.Ensure<Image>("Image");
    r.Ensure<Text>("Text");
    r.Ensure<Outline>("Outline");
    r.Ensure<CanvasGroup>("CanvasGroup");
    r.Ensure<Button>("Button");
    r.Ensure<EventTrigger>("EventTrigger");
    r.Ensure<InputField>("InputField");
    r.Ensure<TextMesh>("TextMesh");
    r.Ensure<GUIText>("GUIText");
    Assets::RegisterKind("Picture", &LoadPictureAsset);
}

}  // namespace qv
