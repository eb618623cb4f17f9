#pragma once
/// How each kind of surface is patterned: the numbers the mesh shader turns into grass, layered
/// earth, stone blocks, wood grain, brushed metal, bone or glowing embers. One formula with
/// these weights, not a branch per kind: software GL pays for every branch in every pixel.
#include "engine/render/FrameDescription.h"

namespace qv::desktop {

struct SurfaceLook {
    /// Pattern scale (noise tiles per world unit), noise strength, layer frequency along y,
    /// stone cells.
    float pattern[4];
    /// Layer strength, embers, shine, grain stretch along x.
    float finish[4];
};

SurfaceLook LookOf(Surface surface);

}  // namespace qv::desktop
