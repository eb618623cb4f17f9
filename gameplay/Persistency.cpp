/*
 * Keeps the death count and the current checkpoint across level loads, and brings the knight back
 * after a death. OnDeath either calls Respawn directly or, when the checkpoint lies in another
 * level, requests that level and leaves `spawnPlayer` set for OnLevelWasLoaded to finish the job.
 * Respawn shows the implosion, and SpawnPlayer makes the knight after a delay.
 */
#include "gameplay/Persistency.h"

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "gameplay/DeathView.h"
#include "services/AdsScript.h"

namespace {
const char* const kDeathsKey = "deaths";
const char* const kCheckpointLevelKey = "checkpointLevel";
const char* const kStatueName = "Checkpoint";
}  // namespace

void Persistency::TakeLoadedLevel() {
    checkpointLevel = qv::Eng().LoadedLevel().index;
    checkpointStatue = qv::Eng().Find(kStatueName);
}

void Persistency::Awake() {
    // A later scene's copy removes itself before touching any state, so the first one keeps its
    // checkpoint.
    if (instance) {
        GetEngine().Destroy(&Owner());
        return;
    }
    deaths = qv::Prefs::Get().GetInt(kDeathsKey, 0);
    GetEngine().KeepAcrossLoads(&Owner());
    instance = this;
    TakeLoadedLevel();
    checkpointForgotten = false;
}

void Persistency::OnDeath() {
    deaths = qv::Prefs::Get().GetInt(kDeathsKey, 0) + 1;
    qv::Prefs::Get().SetInt(kDeathsKey, deaths);
    // With the checkpoint in level 2 and a death in level 3, level 2 is loaded and Respawn waits
    // for it.
    if (checkpointLevel != qv::Eng().LoadedLevel().index) {
        spawnPlayer = true;
        qv::Eng().RequestLoad(checkpointLevel);
        return;
    }
    Respawn();
}

void Persistency::Respawn() {
    const qv::Vec3 at = checkpointStatue->Position();
    qv::SceneObject* implosion =
        qv::Instantiate(qv::LoadTemplate("Particles_implode"), at, qv::Quat::Identity());
    particles = implosion;
    // Lifts the implosion by 1 and cancels its depth: a statue at (5, 2, 3) gives (5, 3, 0).
    implosion->Translate({0, 1, -implosion->Position().z}, qv::Space::World);
    gameplay::ReturnToStatue();
    instance->Invoke("SpawnPlayer", kSpawnDelay);
    if (AdsScript* ads = AdsScript::Instance.Get()) {
        ads->bShowInterstitial = true;
        ads->fShowInterstitial = static_cast<float>(qv::Time().realtimeSinceStartup) + kInterstitialDelay;
    }
}

void Persistency::SpawnPlayer() {
    const qv::Vec3 at = checkpointStatue->Position();
    qv::SceneObject* knight = qv::Instantiate(qv::LoadTemplate("Knight"), at, qv::Quat::Identity());
    knight->Translate({0, 0, -knight->Position().z}, qv::Space::World);
    knight->Rotate(qv::Vec3::Up(), 180.0f, qv::Space::Self);
    gameplay::FollowWithCameras(gameplay::kKnightName);
    // The implosion goes last, after the cameras have been given the knight's name.
    GetEngine().Destroy(particles.Get());
}

void Persistency::OnLevelWasLoaded(int buildIndex) {
    // The flag is needed because ForgetCheckpoint sets the level to 0, which could also be a real
    // index. The first scene with a "Checkpoint" becomes the new start; one without it leaves the
    // flag set.
    if (checkpointForgotten && GetEngine().Find(kStatueName)) {
        TakeLoadedLevel();
        deaths = qv::Prefs::Get().GetInt(kDeathsKey, 0);
        checkpointForgotten = false;
    }
    // Back in the checkpoint's level after visiting the opening scene: the statue that was current
    // went with the old copy of the level, so its fresh "Checkpoint" takes over.
    if (buildIndex == checkpointLevel && !checkpointStatue) checkpointStatue = GetEngine().Find(kStatueName);

    // A respawn belongs to the checkpoint's level: leaving for another scene (the main menu)
    // before the new knight comes drops it. The cross-level respawn loads that level on purpose.
    if (buildIndex != checkpointLevel || checkpointForgotten) {
        CancelInvoke("SpawnPlayer");
        spawnPlayer = false;
        return;
    }
    if (!spawnPlayer) return;
    // The loaded level brings its own knight; it goes at once, as SpawnPlayer will make another.
    GetEngine().DestroyImmediate(GetEngine().Find("Knight"));
    checkpointStatue = GetEngine().Find(kStatueName);
    // The fresh statue is unlit; this lights it without the sound and effects of a touch.
    GetEngine().SendMessage(*checkpointStatue, "SetChecked");
    spawnPlayer = false;
    Respawn();
}

void Persistency::SetCheckpoint(qv::SceneObject* Checkpoint) {
    checkpointStatue = Checkpoint;
    checkpointLevel = qv::Eng().LoadedLevel().index;
    qv::Prefs::Get().SetInt(kCheckpointLevelKey, checkpointLevel);
}

void Persistency::ForgetCheckpoint() {
    checkpointStatue = nullptr;
    checkpointLevel = 0;
    checkpointForgotten = true;
}

void Persistency::Describe(qv::ClassInfo<Persistency>& c) {
    c.Method("SpawnPlayer", &Persistency::SpawnPlayer);
    c.Method("ForgetCheckpoint", &Persistency::ForgetCheckpoint);
}
