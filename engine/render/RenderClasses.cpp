/*
 * Registers the render components by name; when BeginModule returns false it leaves at once, so
 * nothing is registered twice.
 */
#include "engine/ClassRegistry.h"
#include "engine/render/PartMotion.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"

namespace qv {

void RegisterRenderClasses(ClassRegistry& r) {
    if (!r.BeginModule("render")) return;
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<PartMotion>("PartMotion");
}

}  // namespace qv
