#include "gameplay/Gate.h"

#include "engine/SceneObject.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"

void Gate::Awake() {
    if (startOpen) {
        qv::Animation& anim = Owner().Require<qv::Animation>();
        anim.Play("gateopen");
        anim.SetNormalizedTime("gateopen", 1);
    }
    Owner().Require<qv::AudioSource>().spatialBlend = 0;
}

void Gate::Open() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    audio.loop = true;
    audio.SetClip(open);
    audio.Play();
    anim.Play("gateopen");
}

void Gate::Close() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    audio.Stop();
    audio.loop = false;
    // A gate still opening shuts from where it stands; only a running "gateopen" says where
    // that is (during a close it stands at 0 and would send the close to its end, past its event).
    if (anim.IsPlaying("gateopen"))
        anim.SetNormalizedTime("gateclose", 1 - anim.GetNormalizedTime("gateopen"));
    anim.Play("gateclose");
}

void Gate::OnOpened() {
    qv::Animation& anim = Owner().Require<qv::Animation>();
    qv::AudioSource& audio = Owner().Require<qv::AudioSource>();
    audio.loop = false;
    audio.Stop();
    anim.SetNormalizedTime("gateclose", 0);
}

void Gate::PlayCloseAudio() {
    Owner().Require<qv::AudioSource>().PlayOneShot(close);
}

void Gate::Describe(qv::ClassInfo<Gate>& c) {
    c.Field("open", &Gate::open);
    c.Field("close", &Gate::close);
    c.Field("startOpen", &Gate::startOpen);
    c.Method("Open", &Gate::Open);
    c.Method("Close", &Gate::Close);
    c.Method("OnOpened", &Gate::OnOpened);
    c.Method("PlayCloseAudio", &Gate::PlayCloseAudio);
}
