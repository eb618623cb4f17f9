#pragma once
/// A boulder that starts rolling when the level starts; physics carries it from there.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class Boulder : public qv::Behaviour {
  public:
    float initialVelocity = 0;  ///< angular speed about world z, radians per second (negative rolls right)

    void Start() override;

    static void Describe(qv::ClassInfo<Boulder>& c);
};
