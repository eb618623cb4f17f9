#pragma once
/// The checks `quorvel check` applies to the wiring classes beyond their method names: relays
/// and timed triggers with entries missing from their parallel lists, relays that reach
/// themselves, and swing axes whose hinge cannot swing. Each class adds its own from Describe.
#include <vector>

#include "engine/ClassRegistry.h"

class Relay;
class Swingaxe;
class TimeTrigger;

namespace gameplay {

void CheckRelayEntries(const Relay& r, std::vector<qv::FieldFault>& out);
void CheckRelayCycles(const Relay& r, std::vector<qv::FieldFault>& out);
void CheckTimeTriggerEntries(const TimeTrigger& t, std::vector<qv::FieldFault>& out);
void CheckSwingaxeHinge(const Swingaxe& axe, std::vector<qv::FieldFault>& out);

}  // namespace gameplay
