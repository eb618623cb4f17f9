#include "interface/ClickGate.h"

#include "engine/Engine.h"

void ClickGate::Restart() const {
    clickableTimer = static_cast<float>(qv::Time().realtimeSinceStartup);
    clickable = false;
}

void ClickGate::Step(double delay) const {
    if (qv::Time().realtimeSinceStartup > static_cast<double>(clickableTimer) + delay) clickable = true;
}
