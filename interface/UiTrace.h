#pragma once
/// The "ui" trace channel (`--trace-ui`): one line per frame per animated element, for level
/// designers checking slides and fades without a window:
///   frame 12 ui: Title pos (10.00, 20.00) alpha 0.25
/// The alpha is the product of the canvas groups over the element's object.
#include "engine/Component.h"
#include "engine/ui/RectTransform.h"

/// Writes the line for `element` (its object's name) placed by `rect`; nothing when the channel
/// is off or `rect` is none.
void TraceUiMotion(const qv::Component& element, const qv::RectTransform* rect);
