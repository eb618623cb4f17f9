/*
 * Creates the level's HUD from its template on Awake and gives the instance a fixed name.
 */
#include "gameplay/GameScript.h"

#include "engine/SceneObject.h"

void GameScript::Awake() {
    qv::SceneObject* hud = qv::Instantiate(inGameHud, qv::Vec3::Zero(), qv::Quat::Identity());
    hud->SetName("InGameHUD");
}

void GameScript::Describe(qv::ClassInfo<GameScript>& c) {
    c.Field("inGameHud", &GameScript::inGameHud);
}
