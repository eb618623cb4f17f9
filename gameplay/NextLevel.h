#pragma once
/// A level exit: the knight entering it loads the next level by name. The checkpoint stays.
/// Its sound plays on the music's player, which outlives the load.
#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"

namespace qv {
struct AudioClip;
}

class NextLevel : public qv::Behaviour {
  public:
    std::string nextLevelName;                   ///< name of the level to load
    std::shared_ptr<const qv::AudioClip> sound;  ///< once, as the knight leaves; none: silent

    void OnTriggerEnter(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<NextLevel>& c);
};
