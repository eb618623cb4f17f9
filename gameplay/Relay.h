#pragma once
/// Forwards one call to many: `Trigger` sends `targets[i]` the named message `methods[i]`, in
/// array order. A target destroyed during play (a killed skeleton) is skipped with one log
/// line; a target never set, or a target without its method, is an error that ends the pass
/// there. A relay that reaches itself again during its own pass is refused with a log line.
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Relay : public qv::Behaviour {
  public:
    std::vector<qv::Ref<qv::SceneObject>> targets;
    std::vector<std::string> methods;  ///< methods[i] goes to targets[i]

    void Trigger();

    static void Describe(qv::ClassInfo<Relay>& c);

  private:
    bool passing_ = false;  // inside Trigger: a call that comes back here is a cycle
};
