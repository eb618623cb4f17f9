#pragma once
/// The analytics session: one per run of the game. The first copy owns the session (it starts
/// it when started and ends it when destroyed, normally at shutdown) and survives level loads;
/// a copy made while the owner exists (a scene holding one loaded again) removes itself without
/// touching the session. Talks to the analytics service of sdk/AnalyticsSdk.h.
#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "sdk/AnalyticsSdk.h"

class AnalyticsScript : public qv::Behaviour {
  public:
    std::string productId;  ///< the game's application id at the analytics service (level data)
    inline static qv::Ref<AnalyticsScript> Instance;  ///< the copy that owns the session
    bool canDestory = false;                          ///< true on the owner, false on a duplicate

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<AnalyticsScript>& c);

  private:
    std::shared_ptr<qv::AnalyticsSdk> sdk_;  ///< the service the session was started with
};
