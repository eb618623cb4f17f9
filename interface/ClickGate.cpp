/*
 * Closes and reopens a click gate by real time, writing through references to its owner's fields.
 */
#include "interface/ClickGate.h"

#include "engine/Engine.h"

void ClickGate::Restart() const {
    clickableTimer = qv::Time().realtimeSinceStartup;
    clickable = false;
}

void ClickGate::Step(double delay) const {
    if (qv::Time().realtimeSinceStartup > clickableTimer + delay + kClockSlack) clickable = true;
}
