#pragma once
/// A pressure plate. A body with a character controller (the knight or a skeleton) entering it
/// presses it after `downDelay`: the plate sinks 0.15 along its own z (plates lie a quarter turn
/// about x, so that is world down) and sends `DownMethod` to `DownTarget`. Leaving releases it
/// after `upDelay`: it rises 0.15 and sends `UpMethod` to `UpTarget`. Every entry schedules its
/// own press and every leave its own release; only a leave releases (a body that dies on the
/// plate leaves it pressed).
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Floorplate : public qv::Behaviour {
  public:
    /// How far the plate sinks along its own z when pressed.
    static constexpr float kTravel = 0.15f;

    qv::Ref<qv::SceneObject> DownTarget;  ///< receives DownMethod on a press; may be empty
    qv::Ref<qv::SceneObject> UpTarget;    ///< receives UpMethod on a release; may be empty
    std::string DownMethod;
    std::string UpMethod;
    float downDelay = 0;   ///< seconds from an entry to its press
    float upDelay = 0;     ///< seconds from a leave to its release
    bool pressed = false;  ///< a body entered and the release has not run yet

    /// The press; the delayed call "TriggerDown". Does nothing unless `pressed`.
    void TriggerDown();
    /// The release; the delayed call "TriggerUp".
    void TriggerUp();

    void OnTriggerEnter(qv::Collider& other) override;
    void OnTriggerExit(qv::Collider& other) override;

    static void Describe(qv::ClassInfo<Floorplate>& c);

  private:
    void Send(const qv::Ref<qv::SceneObject>& target, const std::string& method, const char* field);
};
