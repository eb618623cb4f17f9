// The state digest: the same state gives the same digest, and each part of the state it covers
// changes it (a part left out would let a replay that went another way pass its check).
#include "replay/StateDigest.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "sdk/Random.h"

namespace qv {
namespace {

// Rebuilds one known state: a root with one child, the integer preference deaths at 2, and the
// random seed 5. Every case starts from here, so a digest that differs from the base can come only
// from that case's change.
void Fresh() {
    Engine::Reset();
    Prefs::OpenMemory();
    Random::Seed(5);
    Engine& e = Engine::Get();
    SceneObject* root = e.CreateObject("Root");
    e.CreateObject("Child", root);
    Prefs::Get().SetInt("deaths", 2);
}

TEST(StateDigest, EachPartOfTheStateChangesItAndTheSameStateGivesTheSame) {
    Fresh();
    const uint64_t base = StateDigest();
    // Taking a digest must not disturb what it measures, so a second call with no change between
    // gives the same value.
    EXPECT_EQ(StateDigest(), base);
    // A state built anew must match too, so nothing that differs between two builds, such as an
    // object's address, may enter the digest.
    Fresh();
    EXPECT_EQ(StateDigest(), base);
    // The text keeps its leading zero: always 16 hex digits for 64 bits.
    EXPECT_EQ(DigestText(0x0123456789abcdefull), "0123456789abcdef");

    // Looked up at each call, since Fresh resets the engine before every case and a pointer kept
    // from an earlier one would be stale.
    auto child = [] { return Engine::Get().Roots().front()->Child(0); };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a child's position",
         [&] {
             // A move of a millionth of a unit has to show, so positions may not be rounded
             // coarsely.
             child()->SetLocalPosition({0, 0, 1e-6f});
         }},
        {"a rotation",
         [&] {
             child()->SetLocalRotation({0, 0, 0.70710677f, 0.70710677f});
         }},
        {"a scale",
         [&] {
             child()->SetLocalScale({2, 1, 1});
         }},
        {"a name", [&] { child()->SetName("child"); }},
        {"the active flag", [&] { child()->SetActive(false); }},
        {"a new object", [] { Engine::Get().CreateObject("Extra"); }},
        {"a frame", [] { Engine::Get().Step(); }},
        {"the time scale", [] { Engine::Get().SetTimeScale(0.5); }},
        {"a preference", [] { Prefs::Get().SetInt("deaths", 3); }},
        {"a preference's kind", [] { Prefs::Get().SetFloat("deaths", 2); }},
        {"a draw", [] { Random::Range(0, 9); }},
        {"the latched input",
         [] {
             // The key reaches the state only through a step, and a step alone already changes the
             // digest. This case is therefore also compared with the plain frame.
             Engine::Get().PendingInput().PressKey("c");
             Engine::Get().Step();
         }},
    };
    // Filled by the "a frame" case, which must stay ahead of "the latched input" in the table;
    // otherwise the comparison would be against 0.
    uint64_t afterFrame = 0;
    for (const auto& [what, change] : changes) {
        Fresh();
        change();
        const uint64_t d = StateDigest();
        EXPECT_NE(d, base) << what;
        if (std::string(what) == "a frame") afterFrame = d;
        if (std::string(what) == "the latched input") {
            EXPECT_NE(d, afterFrame) << what;
        }
    }
    Engine::Get().Shutdown();
    Prefs::Close();
}

}  // namespace
}  // namespace qv
