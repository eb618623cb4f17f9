#include "gameplay/MechanismChecks.h"

#include <set>
#include <sstream>
#include <string>

#include "engine/SceneObject.h"
#include "engine/physics/HingeJoint.h"
#include "gameplay/Relay.h"
#include "gameplay/Swingaxe.h"
#include "gameplay/TimeTrigger.h"

namespace gameplay {
namespace {

std::string Entry(size_t i) {
    return "targets[" + std::to_string(i) + "]";
}

/// The relays a pass of `r` calls at once: "Trigger" sent to an object with a Relay.
std::vector<const Relay*> Next(const Relay& r) {
    std::vector<const Relay*> out;
    for (size_t i = 0; i < r.targets.size() && i < r.methods.size(); ++i) {
        const qv::SceneObject* o = r.targets[i].Get();
        if (!o || r.methods[i] != "Trigger") continue;
        for (const Relay* next : o->GetComponents<Relay>()) out.push_back(next);
    }
    return out;
}

/// Whether a chain of relays leads from `from` back to `start`; the chain between them in `chain`.
bool FindWayBack(const Relay& start, const Relay& from, std::set<const Relay*>& seen,
                 std::vector<const Relay*>& chain) {
    for (const Relay* next : Next(from)) {
        if (next == &start) return true;
        if (!seen.insert(next).second) continue;
        chain.push_back(next);
        if (FindWayBack(start, *next, seen, chain)) return true;
        chain.pop_back();
    }
    return false;
}

}  // namespace

void CheckRelayEntries(const Relay& r, std::vector<qv::FieldFault>& out) {
    for (size_t i = 0; i < r.targets.size(); ++i) {
        // An entry with a method is checked by the wiring, an unset target included.
        if (i >= r.methods.size() || r.methods[i].empty())
            out.push_back(
                {Entry(i), "has no method in methods[" + std::to_string(i) + "]: a pass stops there"});
    }
}

void CheckRelayCycles(const Relay& r, std::vector<qv::FieldFault>& out) {
    std::set<const Relay*> seen{&r};
    std::vector<const Relay*> chain;
    if (!FindWayBack(r, r, seen, chain)) return;
    std::ostringstream way;
    way << "'" << r.Owner().Name() << "'";
    for (const Relay* x : chain) way << " -> '" << x->Owner().Name() << "'";
    way << " -> '" << r.Owner().Name() << "'";
    out.push_back({"", "the relay reaches itself (" + way.str() + "); the call that comes back is dropped"});
}

void CheckTimeTriggerEntries(const TimeTrigger& t, std::vector<qv::FieldFault>& out) {
    for (size_t i = 0; i < t.targets.size(); ++i) {
        if (i >= t.methods.size() || i >= t.offsets.size() || i >= t.periods.size())
            out.push_back({Entry(i), "lacks its entry in methods, offsets or periods"});
        else if (t.methods[i].empty())
            out.push_back({Entry(i), "has no method in methods[" + std::to_string(i) + "]"});
        else if (t.periods[i] < 0)
            out.push_back({Entry(i),
                           "has a negative period in periods[" + std::to_string(i) +
                               "]: it is called once (0 says so plainly)",
                           true});
    }
}

void CheckSwingaxeHinge(const Swingaxe& axe, std::vector<qv::FieldFault>& out) {
    const qv::HingeJoint* h = axe.Owner().GetComponent<qv::HingeJoint>();
    if (!h) {
        out.push_back({"", "needs a HingeJoint on its object"});
        return;
    }
    if (!h->useSpring) {
        out.push_back({"", "the hinge has no spring (useSpring is false): the axe does not swing", true});
    } else if (!(h->spring.targetPosition > 0)) {
        std::ostringstream v;
        v << h->spring.targetPosition;
        out.push_back({"",
                       "the hinge spring's targetPosition is " + v.str() +
                           ": the axe swings only from a positive target angle",
                       true});
    } else if (!(h->spring.damper > 0)) {
        // The axe flips its target as it passes it, which feeds the swing on every pass: only a
        // damper holds the sweep steady (without it the blade soon whirls over the beam).
        out.push_back({"", "the hinge spring has no damper: the axe swings wider on every pass", true});
    }
}

}  // namespace gameplay
