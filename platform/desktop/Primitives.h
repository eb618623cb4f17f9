#pragma once
/// Unit primitive meshes: box, sphere and cylinder 1 unit across centred on the origin, a capsule
/// 1 wide and 2 tall (as the render subsystem scales it), a plane 1 x 1 in x-z facing up.
#include <cstdint>
#include <vector>

#include "engine/render/FrameDescription.h"

namespace qv::desktop {

struct MeshData {
    std::vector<float> vertices;  ///< position (3), normal (3), uv (2) per vertex
    std::vector<uint16_t> indices;
};

/// A box's indices begin with its face towards -z (two triangles), so that face can be drawn
/// alone.
inline constexpr int kBoxFrontIndices = 6;

/// Every triangle winds counter-clockwise seen from outside the shape (from above for the
/// plane), so a closed shape's far side can be culled. `detail` 1 is the full mesh; 0 a coarse one for shapes
/// a few pixels across.
MeshData MakePrimitive(PrimitiveShape shape, int detail = 1);

}  // namespace qv::desktop
