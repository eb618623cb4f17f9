/*
 * Trigger sends its messages one after another inside a single call, so a target that is itself a
 * relay finishes its own pass before the next entry is reached. The passing_ flag spans that whole
 * time and keeps a ring of relays from recursing without end.
 */
#include "gameplay/Relay.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "gameplay/MechanismChecks.h"

void Relay::Trigger() {
    if (passing_) {
        qv::Log("Relay on '" + Owner().Name() + "' reached itself during its own pass; the call is dropped");
        return;
    }
    passing_ = true;
    // The destructor clears the flag on every way out, a thrown error included; otherwise one bad
    // entry would leave the relay refusing all later calls.
    struct EndOfPass {
        bool& passing;
        ~EndOfPass() { passing = false; }
    } endOfPass{passing_};
    const std::string name = Owner().Name();
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string entry = "targets[" + std::to_string(i) + "]";
        // With three targets and two methods, entries 0 and 1 are handled before entry 2 throws.
        if (i >= methods.size())
            throw qv::Error("Relay on '" + name + "': " + entry + " has no method (methods has " +
                            std::to_string(methods.size()) + " entries)");
        qv::SceneObject* target = targets[i].Get();
        if (!target) {
            if (!targets[i].WasSet()) throw qv::Error("Relay on '" + name + "': " + entry + " is not set");
            qv::Log("Relay on '" + name + "': " + entry + " was destroyed; " + methods[i] + " skipped");
            continue;
        }
        GetEngine().SendMessage(*target, methods[i]);
    }
}

void Relay::Describe(qv::ClassInfo<Relay>& c) {
    c.Field("targets", &Relay::targets);
    c.MethodNameFields("methods", &Relay::methods, &Relay::targets);
    c.Method("Trigger", &Relay::Trigger);
    c.Check(&gameplay::CheckRelayEntries);
    c.Check(&gameplay::CheckRelayCycles);
}
