#pragma once
/// What the camera shows through a death: it follows the falling knight, holds the burst where
/// the knight died, goes back to the statue as the implosion starts there and takes up the new
/// knight. The level's cameras follow by name, so each step names what they follow next.
#include <string_view>

namespace gameplay {

/// Names of the objects the cameras follow through a death: the knight, the death burst (the
/// resource "Particles", named after it) and the implosion ("Particles_implode").
inline constexpr std::string_view kKnightName = "Knight";
inline constexpr std::string_view kDeathBurstName = "Particles";
inline constexpr std::string_view kReturnName = "Particles_implode";

/// Every following camera follows the object named `name`.
void FollowWithCameras(std::string_view name);
/// The respawn begins: the death's burst has played out and goes, so a later death's burst is
/// the one of its name; the cameras go back to the statue's implosion.
void ReturnToStatue();

}  // namespace gameplay
