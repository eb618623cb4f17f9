#include "interface/SettingsHost.h"

#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/SceneObject.h"

void SettingsHost::Awake() {
    // At the root: a canvas inside another canvas would draw as part of it, under its dialogs.
    qv::SceneObject* made = qv::Instantiate(settings, qv::Vec3::Zero(), qv::Quat::Identity());
    instance = made->GetComponent<SettingsScreen>();
    if (!instance) throw qv::Error("the settings template '" + made->Name() + "' has no SettingsScreen");
}

void SettingsHost::Open() {
    if (SettingsScreen* s = instance.Get()) s->Open();
}

void SettingsHost::OnDestroy() {
    // The screen goes with its host (a HUD destroyed with its level takes its settings along).
    if (qv::SceneObject* o = instance ? &instance->Owner() : nullptr; o && !o->IsDestroyPending())
        GetEngine().Destroy(o);
}

void SettingsHost::Describe(qv::ClassInfo<SettingsHost>& c) {
    c.Field("settings", &SettingsHost::settings);
    c.Field("instance", &SettingsHost::instance);
    c.Method("Open", &SettingsHost::Open);
}
