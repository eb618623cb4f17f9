#include "gameplay/Spike.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"

void Spike::Awake() {
    Owner().Require<qv::AudioSource>().spatialBlend = 0;
}

void Spike::Snap() {
    if (isDown) return;
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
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
    Owner().Require<qv::AudioSource>().PlayOneShot(snap);
    death->SetActive(false);
}

void Spike::Recover() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    audio.loop = true;
    audio.SetClip(recover);
    audio.Play();
    anim.Play("SpikeRecover");
    // A recovery that cuts a snap short stops it before PlaySnapAudio: the spikes withdraw, so
    // their kill volume goes off here too.
    death->SetActive(false);
}

void Spike::OnRecovered() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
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
