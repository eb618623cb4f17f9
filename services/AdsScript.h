#pragma once
/// The adverts behaviour. For now it holds the interstitial request that the respawn makes:
/// `bShowInterstitial` with the real time `fShowInterstitial` at which to show it. It registers
/// itself, survives level loads and removes the copies found in scenes loaded later.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class AdsScript : public qv::Behaviour {
  public:
    /// The registered adverts behaviour, or none.
    inline static qv::Ref<AdsScript> Instance;

    bool bShowInterstitial = false;  ///< an interstitial is requested
    float fShowInterstitial = 0;     ///< real time since start at which the request is due

    void Awake() override;
    /// In the first frame at or after `fShowInterstitial`, clears the request and shows it.
    void Update() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<AdsScript>& c);

  private:
    /// The advertising SDK's interstitial display; nothing to show until the SDK bridge exists.
    void ShowInterstitial() {}
};
