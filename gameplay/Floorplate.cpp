/*
 * Turns bodies entering and leaving a plate into delayed presses and releases. The trigger
 * handlers only schedule; TriggerDown and TriggerUp later move the plate, play the sound and pass
 * the message on through Send. The flag `pressed` links the two sides: an entry sets it, a release
 * clears it.
 */
#include "gameplay/Floorplate.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"

void Floorplate::OnTriggerEnter(qv::Collider& other) {
    if (!other.Owner().GetComponent<qv::CharacterController>()) return;
    // Set at the entry, not after the delay, because TriggerDown checks it when its time comes.
    pressed = true;
    Invoke("TriggerDown", downDelay);
}

void Floorplate::OnTriggerExit(qv::Collider& other) {
    if (!other.Owner().GetComponent<qv::CharacterController>()) return;
    Invoke("TriggerUp", upDelay);
}

void Floorplate::Send(const qv::Ref<qv::SceneObject>& target, const std::string& method, const char* field) {
    // WasSet tells a target left empty, which is normal and silent, from one that was set and has
    // since gone, which is logged below.
    if (!target.WasSet()) return;  // an empty target: the plate only moves and sounds
    if (qv::SceneObject* o = target.Get()) {
        GetEngine().SendMessage(*o, method);
        return;
    }
    // A target killed during play (a skeleton) is gone for good; the plate still works.
    qv::Log("Floorplate on '" + Owner().Name() + "': " + field + " was destroyed; " + method + " not sent");
}

void Floorplate::TriggerDown() {
    if (!pressed) return;
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    Send(DownTarget, DownMethod, "DownTarget");
    audio.Play();
    Owner().Translate({0, 0, -kTravel}, qv::Space::Self);
}

void Floorplate::TriggerUp() {
    if (pressed) {
        qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
        Owner().Translate({0, 0, kTravel}, qv::Space::Self);
        Send(UpTarget, UpMethod, "UpTarget");
        audio.Play();
    }
    // With two leaves and no entry between them, the second release finds false and neither moves
    // the plate nor sends.
    pressed = false;
}

void Floorplate::Describe(qv::ClassInfo<Floorplate>& c) {
    c.Field("DownTarget", &Floorplate::DownTarget);
    c.Field("UpTarget", &Floorplate::UpTarget);
    c.MethodNameField("DownMethod", &Floorplate::DownMethod, &Floorplate::DownTarget);
    c.MethodNameField("UpMethod", &Floorplate::UpMethod, &Floorplate::UpTarget);
    c.Field("downDelay", &Floorplate::downDelay);
    c.Field("upDelay", &Floorplate::upDelay);
    c.Field("pressed", &Floorplate::pressed);
    c.Method("TriggerDown", &Floorplate::TriggerDown);
    c.Method("TriggerUp", &Floorplate::TriggerUp);
}
