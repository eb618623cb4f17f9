#include "gameplay/Spike.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/Need.h"

void Spike::Awake() {
    gameplay::Need<qv::AudioSource>(Owner()).spatialBlend = 0;
}

void Spike::Snap() {
    if (isDown) return;
    qv::Animation& anim = gameplay::Need<qv::Animation>(Owner());
    qv::AudioSource& audio = gameplay::Need<qv::AudioSource>(Owner());
    death->SetActive(true);
    audio.Stop();
    audio.loop = false;
    // Shoot out from where a withdrawal stands. Only a running "SpikeRecover" says where that
    // is: during a snap it stands at 0 and would send the snap to its end, past its event.
    if (anim.IsPlaying("SpikeRecover"))
        anim.SetNormalizedTime("SpikeSnap", 1 - anim.GetNormalizedTime("SpikeRecover"));
    anim.Play("SpikeSnap");
}

void Spike::PlaySnapAudio() {
    isDown = true;
    gameplay::Need<qv::AudioSource>(Owner()).PlayOneShot(snap);
    death->SetActive(false);
}

void Spike::Recover() {
    qv::Animation& anim = gameplay::Need<qv::Animation>(Owner());
    qv::AudioSource& audio = gameplay::Need<qv::AudioSource>(Owner());
    audio.loop = true;
    audio.SetClip(recover);
    audio.Play();
    anim.Play("SpikeRecover");
    // A recovery that cuts a snap short stops it before PlaySnapAudio: the spikes withdraw, so
    // their kill volume goes off here too.
    death->SetActive(false);
}

void Spike::OnRecovered() {
    qv::Animation& anim = gameplay::Need<qv::Animation>(Owner());
    qv::AudioSource& audio = gameplay::Need<qv::AudioSource>(Owner());
    isDown = false;
    audio.loop = false;
    audio.Stop();
    anim.SetNormalizedTime("SpikeSnap", 0);
}

void Spike::Describe(qv::ClassInfo<Spike>& c) {
    c.Field("snap", &Spike::snap);
    c.Field("recover", &Spike::recover);
    c.RequiredField("death", &Spike::death);
    c.Field("isDown", &Spike::isDown);
    c.Method("Snap", &Spike::Snap);
    c.Method("Recover", &Spike::Recover);
    c.Method("PlaySnapAudio", &Spike::PlaySnapAudio);
    c.Method("OnRecovered", &Spike::OnRecovered);
}
