#pragma once
/// Where every class reachable from level data gets registered, engine areas and game alike.

namespace qv {

/// The game's own classes (gameplay, interface, menu, services).
void RegisterGameClasses();
/// Every engine area's classes, then the game's. Safe to call more than once.
void RegisterAllClasses();

}  // namespace qv
