#pragma once
/// "PartMotion": motion of a figure's part that exists only in the picture. While the clip
/// `clip` of the nearest Animation above (or on) the part plays, the part and everything under
/// it are drawn turned about the part's own origin by `angle` degrees plus a swing of `swing`
/// degrees (a sine over the clip's pass, `cycles` times, starting at `phase`), and lifted by
/// `bob` units at every half cycle; all of it weighted by the clip's weight, so cross-fades
/// blend the poses. The scene's objects never move: colliders, kill volumes, the replay digest
/// and everything the game reads stay where the clips and the data put them.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/FrameDescription.h"

namespace qv {

class PartMotion : public Component {
  public:
    std::string clip;
    Vec3 axis{0, 0, 1};  ///< in the part's own space
    float angle = 0;     ///< degrees, held while the clip plays
    float swing = 0;     ///< degrees either way
    float cycles = 1;    ///< swings per pass of the clip
    float phase = 0;     ///< 0 to 1 of a cycle
    float bob = 0;       ///< units up at each half cycle

    /// The drawn change of this part now, as a world transform about the part's origin (the
    /// identity when its clip is not playing).
    Mat4 WorldMotion() const;
    static void Describe(ClassInfo<PartMotion>& c);
};

}  // namespace qv
