#include "services/AdsScript.h"

#include "engine/Engine.h"

void AdsScript::Awake() {
    if (Instance) {
        GetEngine().Destroy(&Owner());
        return;
    }
    Instance = this;
    GetEngine().KeepAcrossLoads(&Owner());
}

void AdsScript::Update() {
    if (bShowInterstitial && qv::Time().realtimeSinceStartup >= static_cast<double>(fShowInterstitial)) {
        bShowInterstitial = false;
        ShowInterstitial();
    }
}

void AdsScript::OnDestroy() {
    // A duplicate removing itself must not clear the surviving registration.
    if (Instance == this) Instance = nullptr;
}

void AdsScript::Describe(qv::ClassInfo<AdsScript>&) {}
