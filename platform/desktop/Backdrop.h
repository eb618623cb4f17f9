#pragma once
/// The skyline of the level's distant scenery, worked out on the CPU once a picture: for each
/// column of the screen, the heights (0 at the screen's foot, 1 at its top) of the far and the
/// near silhouette layer and of a row of clouds. Rolling hills, a forest's tree tops or a castle's towers, as
/// the camera's backdrop says; the layers scroll with the camera, the far one slower. The sky shader then
/// needs one fetch a pixel for all of it.
#include <vector>

#include "engine/render/FrameDescription.h"

namespace qv::desktop {

inline constexpr int kSkylineColumns = 640;

/// Per column: the far and near layers' heights (below the screen when there is no backdrop),
/// then the bottom and top of the cloud there; kSkylineColumns of them. `noise` is the noise texture's
/// texels (NoiseTexture.h); `horizon` the screen height of the horizon; `aspect` the screen's.
std::vector<float> MakeSkyline(const CameraView& camera, const std::vector<uint8_t>& noise, float horizon,
                               float aspect);

}  // namespace qv::desktop
