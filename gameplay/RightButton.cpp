#include "gameplay/RightButton.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "localisation/GTXTManager.h"
#include "menu/Menu2D.h"

namespace {
// Index 0 is the opening scene itself, so only a later index is a level to continue at.
bool IsLevel(qv::Engine& engine, int index) {
    if (index <= 0 || !engine.GetLevelLoader()) return false;
    try {
        engine.GetLevelLoader()->Resolve({index, ""});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void RightButton::Awake() {
    GTXTManager::GetInstance().Init();
}

void RightButton::PlayClick() {
    // A dialog or the keyboard is up, or one has just closed: the tap was meant for it.
    if (pressed || !Menu2D::StartAllowed()) return;
    pressed = true;
    if (qv::ParticleSystem* p = particle.Get()) p->Play();
    if (auto* audio = Owner().GetComponent<qv::AudioSource>()) audio->Play();
    Invoke("Begin", kBeginDelay);
}

void RightButton::Begin() {
    const int stored = qv::Prefs::Get().GetInt("checkpointLevel", 0);
    if (stored == 0) {
        GetEngine().RequestLoad(firstLevel);
        return;
    }
    if (!IsLevel(GetEngine(), stored)) {
        qv::Log("The stored checkpoint level " + std::to_string(stored) +
                " is not a level of the build list; starting " + firstLevel);
        GetEngine().RequestLoad(firstLevel);
        return;
    }
    GetEngine().RequestLoad(stored);
}

void RightButton::Describe(qv::ClassInfo<RightButton>& c) {
    c.Field("particle", &RightButton::particle);
    c.Field("firstLevel", &RightButton::firstLevel);
    c.Method("PlayClick", &RightButton::PlayClick);
    c.Method("Begin", &RightButton::Begin);
}
