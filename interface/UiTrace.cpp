/*
 * Formats an element's anchored position and effective alpha as one trace line, leaving before any
 * of that work when the channel is off.
 */
#include "interface/UiTrace.h"

#include <cstdio>

#include "engine/SceneObject.h"
#include "engine/Trace.h"
#include "engine/ui/CanvasGroup.h"

void TraceUiMotion(const qv::Component& element, const qv::RectTransform* rect) {
    if (!rect || !qv::Trace::On("ui")) return;
    const qv::Vec2 p = rect->anchoredPosition;
    // Holds only the numbers; the name is joined outside it, so a long name is not cut.
    char buf[96];
    std::snprintf(buf, sizeof buf, " pos (%.2f, %.2f) alpha %.2f", static_cast<double>(p.x),
                  static_cast<double>(p.y),
                  static_cast<double>(qv::CanvasGroup::EffectiveAlpha(element.Owner())));
    qv::Trace::Line("ui", element.Owner().Name() + buf);
}
