/*
 * Steers the cameras through a death by rewriting the object name they follow, and removes the old
 * burst as a respawn begins.
 */
#include "gameplay/DeathView.h"

#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/RenderComponents.h"

namespace gameplay {

void ReturnToStatue() {
    qv::Engine& engine = qv::Eng();
    if (qv::SceneObject* burst = engine.Find(kDeathBurstName)) engine.Destroy(burst);
    FollowWithCameras(kReturnName);
}

void FollowWithCameras(std::string_view name) {
    for (qv::Camera* camera : qv::Eng().FindObjectsOfType<qv::Camera>()) {
        // A camera with an empty name is left alone.
        if (camera && !camera->follow.empty()) camera->follow = std::string(name);
    }
}

}  // namespace gameplay
