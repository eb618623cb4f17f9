#include "gameplay/RightButton.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "localisation/GTXTManager.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/Lang.h"
#include "menu/Menu2D.h"

namespace {
// Index 0 is the opening scene itself, so only a later index is a level to continue at.
bool IsLevel(qv::Engine& engine, int index) {
    if (index <= 0 || !engine.GetLevelLoader()) return false;
    try {
        // Only a probe: the result is discarded, and an exception is the sign that the index names
        // no level.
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
    ShowPressed();
    if (qv::ParticleSystem* p = particle.Get()) p->Play();
    if (auto* audio = Owner().GetComponent<qv::AudioSource>()) audio->Play();
    Invoke("Begin", kBeginDelay);
}

void RightButton::ShowPressed() {
    // The run begins 1.6 s later: the button says so at once and takes no second press.
    if (auto* button = Owner().GetComponent<qv::Button>()) button->interactable = false;
    if (!GTXTStorageLoc::Instance) return;  // no text table: the label keeps its word
    for (size_t i = 0; i < Owner().ChildCount(); ++i) {
        if (auto* label = Owner().Child(i)->GetComponent<qv::Text>()) label->text = Lang::Lookup("loading");
    }
}

void RightButton::Begin() {
    // Persistency::SetCheckpoint writes this key; a missing key also reads as 0 and so starts at
    // firstLevel.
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
