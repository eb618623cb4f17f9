#include "engine/particles/ParticleSystem.h"

#include "engine/Engine.h"

namespace qv {
namespace {
constexpr double kEps = 1e-5;  // as for the other timelines: float lengths against sums of frames
double Now() {
    return Engine::Get().Time().time;
}
}  // namespace

void ParticleSystem::Describe(ClassInfo<ParticleSystem>& c) {
    c.Field("duration", &ParticleSystem::duration);
    c.Field("loop", &ParticleSystem::loop);
    c.Field("playOnAwake", &ParticleSystem::playOnAwake);
    c.Field("rate", &ParticleSystem::rate);
    c.Field("lifetime", &ParticleSystem::lifetime);
    c.Field("startSpeed", &ParticleSystem::startSpeed);
    c.Field("startSize", &ParticleSystem::startSize);
    c.Field("startColor", &ParticleSystem::startColor);
    c.Method("Play", &ParticleSystem::Play);
    c.Method("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::Play() {
    if (IsPlaying()) return;
    playing_ = true;
    start_ = Now();
}

void ParticleSystem::Stop() {
    playing_ = false;
}

// Derived from the clock rather than stepped, so it needs no stage and reads the same
// anywhere in a frame.
bool ParticleSystem::IsPlaying() const {
    return playing_ && (loop || Now() - start_ < duration - kEps);
}

double ParticleSystem::Elapsed() const {
    return IsPlaying() ? Now() - start_ : 0.0;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
}

}  // namespace qv
