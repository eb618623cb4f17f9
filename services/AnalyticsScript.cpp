/*
 * Awake settles ownership in canDestory, and Start and OnDestroy return early on a duplicate, so
 * the session is opened and closed by the owner.
 */
#include "services/AnalyticsScript.h"

#include "engine/Engine.h"
#include "engine/Log.h"

void AnalyticsScript::Awake() {
    if (Instance) {
        canDestory = false;
        GetEngine().Destroy(&Owner());
        return;
    }
    Instance = this;
    GetEngine().KeepAcrossLoads(&Owner());
    canDestory = true;
}

void AnalyticsScript::Start() {
    if (!canDestory) return;
    qv::Log("start...!!!!!!!!!!");
    sdk_ = qv::Service<qv::AnalyticsSdk>::Share();
    sdk_->StartSession(productId, "Google");
    sdk_->SetAccount(sdk_->DeviceId());
}

// An owner destroyed before Start still has a null sdk_ and ends no session; clearing Instance
// lets the next copy that wakes take ownership.
void AnalyticsScript::OnDestroy() {
    if (!canDestory) return;
    // The session ends with the service it began with, even if another was installed since.
    if (sdk_) sdk_->EndSession();
    qv::Log("onDestroy");
    if (Instance == this) Instance = nullptr;
}

void AnalyticsScript::Describe(qv::ClassInfo<AnalyticsScript>& c) {
    c.Field("productId", &AnalyticsScript::productId);
}
