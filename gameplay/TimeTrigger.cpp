#include "gameplay/TimeTrigger.h"

#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "gameplay/MechanismChecks.h"

void TimeTrigger::Awake() {
    const std::string name = Owner().Name();
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string entry = "targets[" + std::to_string(i) + "]";
        if (i >= methods.size() || i >= offsets.size() || i >= periods.size())
            throw qv::Error("TimeTrigger on '" + name + "': " + entry +
                            " lacks its entry in methods, offsets or periods");
        qv::Behaviour* target = targets[i].Get();
        if (!target)
            throw qv::Error("TimeTrigger on '" + name + "': " + entry +
                            (targets[i].WasSet() ? " was destroyed" : " is not set"));
        // A period of 0 is how level data asks for one call (a hazard that then keeps its own
        // beat); only a negative one is a slip worth the engine's line.
        if (periods[i] == 0)
            target->Invoke(methods[i], offsets[i]);
        else
            target->InvokeRepeating(methods[i], offsets[i], periods[i]);
    }
}

void TimeTrigger::Describe(qv::ClassInfo<TimeTrigger>& c) {
    c.Field("targets", &TimeTrigger::targets);
    c.MethodNameFields("methods", &TimeTrigger::methods, &TimeTrigger::targets);
    c.Field("offsets", &TimeTrigger::offsets);
    c.Field("periods", &TimeTrigger::periods);
    c.Check(&gameplay::CheckTimeTriggerEntries);
}
