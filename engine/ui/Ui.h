#pragma once
/// The interface canvas area: "Canvas", "RectTransform", "Image", "Text", "Outline",
/// "CanvasGroup", "Button", "EventTrigger", "InputField", "TextMesh", "GUIText", the asset kind
/// "Picture", the pointer event system and development lines.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DebugDraw.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/TextLabels.h"
#include "engine/ui/UiEventSystem.h"

namespace qv {

class ClassRegistry;

/// Registers the area's component classes and the "Picture" asset kind. A second call on the same registry
/// does nothing.
void RegisterUiClasses(ClassRegistry& registry);

}  // namespace qv
