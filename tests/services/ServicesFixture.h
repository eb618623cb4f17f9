#pragma once
// A fresh engine with a simulated clock, an in-memory preferences store, the services' classes,
// the advertising and analytics fakes, the process's HTTP client on with short timeouts and
// finishing before it returns (as in a headless run), and the adverts' process-wide state as at
// the start of a run.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "platform/HttpClient.h"
#include "sdk/AnalyticsSdk.h"
#include "sdk/Random.h"
#include "services/AdsScript.h"
#include "services/AnalyticsScript.h"
#include "services/VarnokGlobals.h"
#include "tests/support/Classes.h"
#include "tests/support/FakeAdsSdk.h"
#include "tests/support/FreshProcess.h"

namespace qv::test {

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterClassesUpTo<Classes::Services>();
        Prefs::OpenMemory();
        HttpLimits quick;
        quick.connectTimeout = std::chrono::milliseconds(500);
        quick.totalTimeout = std::chrono::milliseconds(1000);
        Http().SetLimits(quick);
        Http().SetNetworkEnabled(true);
        Http().SetFinishBeforeReturn(true);
        Random::Seed(0);
        NewRun();
    }
    void TearDown() override {
        Engine::Get().Shutdown();
        Http().CancelAll();
        Service<AdsSdk>::Reset();
        Service<AnalyticsSdk>::Reset();
    }

    /// What a new process would start with; the preferences store is kept (it is on disk).
    void NewRun() {
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(frame_));
        ResetProcessStateUpTo<Classes::Services>();
        ads_ = std::make_shared<FakeAdsSdk>();
        Service<AdsSdk>::Install(ads_);
        analytics_ = std::make_shared<FakeAnalyticsSdk>();
        Service<AnalyticsSdk>::Install(analytics_);
    }
    Engine& E() { return Engine::Get(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) E().Step();
    }
    /// Steps until `seconds` of real time have passed.
    void RunFor(double seconds) { Steps(static_cast<int>(seconds / frame_ + 0.5)); }
    void SetFrame(double seconds) {
        frame_ = seconds;
        E().SetClock(std::make_unique<SimulatedClock>(frame_));
    }
    /// An adverts object as the scene data would make it.
    AdsScript* MakeAds(bool paid = false) {
        Engine::CreationBatch batch(E());
        AdsScript* a = E().CreateObject("Ads")->AddComponent<AdsScript>();
        a->isPaidVersion = paid;
        return a;
    }
    static void CacheThresholds(int bar, int interstitial, int noAd) {
        Prefs::Get().SetInt("showAdBar", bar);
        Prefs::Get().SetInt("showInterstitial", interstitial);
        Prefs::Get().SetInt("noAdCount", noAd);
    }

    double frame_ = 0.02;
    std::shared_ptr<FakeAdsSdk> ads_;
    std::shared_ptr<FakeAnalyticsSdk> analytics_;
};

}  // namespace qv::test
