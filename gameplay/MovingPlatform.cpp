#include "gameplay/MovingPlatform.h"

void MovingPlatform::Describe(qv::ClassInfo<MovingPlatform>& c) {
    c.Field("speed", &MovingPlatform::speed);
}
