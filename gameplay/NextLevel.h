#pragma once
/// A level exit: the knight entering it loads the next level by name. The checkpoint stays.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class NextLevel : public qv::Behaviour {
  public:
    std::string nextLevelName;  ///< name of the level to load

    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<NextLevel>& c);
};
