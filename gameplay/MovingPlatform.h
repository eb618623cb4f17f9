#pragma once
/// A platform that shuttles between its start and `endPosition` and carries the knight (the
/// knight adds `direction` x `speed` to its own move while it rides). At the end of the path a
/// pingpong platform turns within the frame (without moving in it); a reset platform jumps back
/// to its start and travels again.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldTraits.h"
#include "engine/Math.h"

class MovingPlatform : public qv::Behaviour {
  public:
    enum class PlatformMode { pingpong = 0, reset = 1 };

    float speed = 1;  ///< units per second along the path
    PlatformMode mode = PlatformMode::pingpong;
    qv::Vec3 endPosition;    ///< world position of the far end
    qv::Vec3 direction;      ///< unit vector of travel, computed when started
    qv::Vec3 startPosition;  ///< world position of the near end, computed when started

    /// The unit vector of travel.
    qv::Vec3 Direction() const { return direction; }

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<MovingPlatform>& c);
};

template <>
struct qv::EnumNames<MovingPlatform::PlatformMode> {
    static constexpr std::pair<const char*, MovingPlatform::PlatformMode> values[] = {
        {"pingpong", MovingPlatform::PlatformMode::pingpong}, {"reset", MovingPlatform::PlatformMode::reset}};
};
