#pragma once
/// Blob shadows: a soft dark disc on the highest surface below each shadow-casting mesh. Found on
/// the frame description alone (boxes, planes and cylinders that cast no shadow are the floors).
#include <vector>

#include "engine/render/FrameDescription.h"

namespace qv::desktop {

struct BlobShadow {
    Vec3 centre;  ///< on the floor's top, lifted a hair against z-fighting
    float radius = 0;
    float strength = 0;  ///< 0..1 darkness at the centre; fades as the caster rises
};

std::vector<BlobShadow> FindBlobShadows(const FrameDescription& frame);

}  // namespace qv::desktop
