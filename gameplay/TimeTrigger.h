#pragma once
/// Timed wiring: when created, starts on each behaviour `targets[i]` the repeating call by name
/// `methods[i]`, first after `offsets[i]` seconds, then every `periods[i]` seconds (a period of 0
/// or less runs once). The calls live on their targets: they run until the target is destroyed.
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class TimeTrigger : public qv::Behaviour {
  public:
    std::vector<qv::Ref<qv::Behaviour>> targets;
    std::vector<std::string> methods;  ///< methods[i] goes to targets[i]
    std::vector<float> offsets;        ///< first delay, seconds
    std::vector<float> periods;        ///< period, seconds

    void Awake() override;

    static void Describe(qv::ClassInfo<TimeTrigger>& c);
};
