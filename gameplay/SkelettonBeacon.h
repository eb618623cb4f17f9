#pragma once
/// A turn-around marker at an end of a patrol path: a skeleton entering it turns around.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class SkelettonBeacon : public qv::Behaviour {
  public:
    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<SkelettonBeacon>& c);
};
