// Playing, cross-fading, wrap modes, normalized time and the poses written to the objects.
#include "tests/engine/anim/AnimFixture.h"

namespace qv::test {
namespace {

TEST_F(AnimTest, PlayOfAPlayingClipDoesNotRestartIt) {
    Animation* a = MakePlayer({MakeClip("run", 1.0f, WrapMode::Loop, {{0.0f, "Begin"}})});
    a->Play("run");
    Steps(5);
    a->Play("run");
    // Both calls name the clip that is already playing, so neither may touch its time: ten frames
    // of 0.02 s in a 1 s clip give 0.2, where a restart would give 0.1 and a second Begin.
    a->CrossFade("run", 0.1f);
    Steps(5);
    EXPECT_NEAR(a->GetNormalizedTime("run"), 0.2f, 1e-4f);
    EXPECT_EQ(listener->Count("Begin"), 1);
}

TEST_F(AnimTest, PlayStopsAndRewindsTheOtherClips) {
    Animation* a =
        MakePlayer({MakeClip("idle", 1.0f, WrapMode::Loop), MakeClip("jump", 1.0f, WrapMode::Once)});
    a->Play("idle");
    Steps(10);
    a->Play("jump");
    EXPECT_FALSE(a->IsPlaying("idle"));
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("idle"), 0.0f);
    a->Play("idle");  // so a later play starts from the beginning
    Steps(1);
    // The clip had run for 0.2 s before it was stopped; without the rewind this would read 0.22.
    EXPECT_NEAR(a->GetNormalizedTime("idle"), 0.02f, 1e-5f);
}

// Walk holds x at 0 and attack holds it at 1, so X() reads directly as the weight of attack.
TEST_F(AnimTest, CrossFadeKeepsPlayingThroughTheFadeAndStopsTheOldClipAtWeightZero) {
    Animation* a = MakePlayer(
        {MoveClip("walk", 1.0f, WrapMode::Loop, 0, 0), MoveClip("attack", 1.0f, WrapMode::Once, 1, 1)});
    a->Play("walk");
    Steps(1);
    a->CrossFade("attack", 0.1f);
    Steps(1);
    // One frame is 0.02 of the 0.1 s fade, which moves a fifth of the weight.
    EXPECT_NEAR(a->GetWeight("walk"), 0.8f, 1e-5f);
    EXPECT_NEAR(a->GetWeight("attack"), 0.2f, 1e-5f);
    EXPECT_NEAR(X(), 0.2f, 1e-5f);  // the pose is the weighted blend
    // After these three frames the fade stands at 0.8 and walk still has weight 0.2. If each
    // repeated call began the fade anew, the fifth frame would not complete it.
    for (int i = 0; i < 3; ++i) {
        a->CrossFade("attack", 0.1f);  // asked again every frame, as the knight does: no slower
        Steps(1);
        EXPECT_TRUE(a->IsPlaying());
        EXPECT_TRUE(a->IsPlaying("walk"));
    }
    Steps(1);  // 0.1 s after the cross-fade began
    EXPECT_FALSE(a->IsPlaying("walk"));
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("walk"), 0.0f);
    EXPECT_TRUE(a->IsPlaying("attack"));
    EXPECT_FLOAT_EQ(a->GetWeight("attack"), 1.0f);
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
}

// With no clip to fade from, a gradual weight would give 0.2 after this frame; the clip takes full
// weight at once instead.
TEST_F(AnimTest, CrossFadeWithNothingElsePlayingStartsAtFullWeight) {
    Animation* a = MakePlayer({MoveClip("idle", 1.0f, WrapMode::Loop, 3, 3)});
    a->CrossFade("idle", 0.1f);
    Steps(1);
    EXPECT_FLOAT_EQ(a->GetWeight("idle"), 1.0f);
    EXPECT_NEAR(X(), 3.0f, 1e-5f);
}

TEST_F(AnimTest, OnceClipStopsKeepsItsLastPoseAndRewinds) {
    Animation* a = MakePlayer({MoveClip("open", 0.1f, WrapMode::Once, 0, 2)});
    a->Play("open");
    Steps(4);
    EXPECT_TRUE(a->IsPlaying());
    // Four frames reach 0.08 s, which is 0.8 of the clip, and 0.8 * 2 = 1.6.
    EXPECT_NEAR(X(), 1.6f, 1e-5f);
    Steps(1);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("open"), 0.0f);
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
    // The stopped clip has been rewound to time 0, whose pose is x = 0. It must no longer write to
    // the object, or the last pose would be lost.
    Steps(5);
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
}

TEST_F(AnimTest, ClampClipHoldsItsLastPoseAndKeepsPlaying) {
    Animation* a = MakePlayer({MoveClip("ending", 0.1f, WrapMode::Clamp, 0, 2)});
    // The player holds its clip as pointer to const; the cast shares the same clip object, so the
    // event added here is the one the player will see.
    auto clip = std::const_pointer_cast<AnimationClip>(a->clip);
    clip->events.push_back({0.1f, "End", {}});
    a->Play("ending");
    // Twenty frames are 0.4 s, four times the length. The time rests on the end, exactly where the
    // event sits, yet the event must not fire again in the frames that follow.
    Steps(20);
    EXPECT_TRUE(a->IsPlaying("ending"));
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("ending"), 1.0f);
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
    EXPECT_EQ(listener->Count("End"), 1);
}

TEST_F(AnimTest, SettingTheNormalizedTimeBeforePlayingStartsThere) {
    Animation* a = MakePlayer({MoveClip("gateclose", 1.0f, WrapMode::Once, 0, 10)});
    std::const_pointer_cast<AnimationClip>(a->clip)->events = {{0.2f, "Begin", {}}, {0.8f, "Middle", {}}};
    a->SetNormalizedTime("gateclose", 0.7f);
    // Setting the time neither starts the clip nor gets lost when Play is called later: Play goes
    // on from the stored position.
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("gateclose"), 0.7f);
    a->Play("gateclose");
    Steps(1);
    EXPECT_NEAR(a->GetNormalizedTime("gateclose"), 0.72f, 1e-5f);
    EXPECT_NEAR(X(), 7.2f, 1e-4f);
    // Sixteen frames in all add 0.32 s to the starting 0.7 s, so the clip passes Middle at 0.8 s
    // and its own end.
    Steps(15);
    EXPECT_EQ(listener->Count("Begin"), 0);  // passed over before the start
    EXPECT_EQ(listener->Count("Middle"), 1);
}

TEST_F(AnimTest, NormalizedTimeIsClampedForOnceClipsAndWrappedForLoops) {
    Animation* a =
        MakePlayer({MakeClip("snap", 0.5f, WrapMode::Once), MakeClip("walk", 0.5f, WrapMode::Loop)});
    // Values are fractions of the length, not seconds: 1.5 is past the end and is held at 1, while
    // 1.25 on a loop is one whole pass plus a quarter.
    a->SetNormalizedTime("snap", 1.5f);
    a->SetNormalizedTime("walk", 1.25f);
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("snap"), 1.0f);
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("walk"), 0.25f);
    a->SetNormalizedTime("snap", -2.0f);
    EXPECT_FLOAT_EQ(a->GetNormalizedTime("snap"), 0.0f);
}

TEST_F(AnimTest, UnknownClipsAreLoggedForPlayAndAnErrorForTheirTime) {
    LogCapture log;
    Animation* a = MakePlayer({MakeClip("walk", 0.5f, WrapMode::Loop)});
    a->Play("fly");
    a->CrossFade("fly", 0.1f);
    // Play and CrossFade each log one line and go on, while reading or setting the time of an
    // unknown clip throws, since there is no value to give back.
    EXPECT_EQ(log.Count("Animation on 'Hero' has no clip \"fly\""), 2);
    EXPECT_FALSE(a->IsPlaying("fly"));
    EXPECT_THROW(a->GetNormalizedTime("fly"), Error);
    EXPECT_THROW(a->SetNormalizedTime("fly", 0.5f), Error);
}

TEST_F(AnimTest, PlayAutomaticallyStartsTheDefaultClipWhenCreated) {
    Animation* a = MakePlayer({MakeClip("hazard", 1.0f, WrapMode::Loop)}, true);
    // No frame has been stepped: the clip is already playing when the player has been created.
    EXPECT_TRUE(a->IsPlaying("hazard"));
}

TEST_F(AnimTest, TracksAnimateDescendantsByPathAndRotateBySlerp) {
    auto clip = MakeClip("swing", 1.0f, WrapMode::Clamp);
    TransformTrack blade;
    // The path runs from the player's own object down through child names, without naming the
    // player's object itself.
    blade.path = "Sword/Blade";
    blade.rotation = {{0, Quat::Identity()}, {1, Quat::Euler(0, 90, 0)}};
    blade.scale = {{0, Vec3::One()}, {1, Vec3{3, 3, 3}}};
    clip->tracks.push_back(blade);
    SceneObject* o = E().CreateObject("Knight");
    SceneObject* sword = E().CreateObject("Sword", o);
    SceneObject* b = E().CreateObject("Blade", sword);
    auto* a = o->AddComponent<Animation>();
    a->clip = clip;
    // One frame of 0.02 s brings this to 0.5, halfway between the keys: 45 of 90 degrees, and a
    // scale of 2 between 1 and 3.
    a->SetNormalizedTime("swing", 0.48f);
    a->Play();
    Steps(1);
    EXPECT_NEAR(Angle(b->LocalRotation(), Quat::Euler(0, 45, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(b->LocalScale().x, 2.0f, 1e-5f);
    EXPECT_EQ(o->LocalPosition(), Vec3{});  // the player's own object has no track
}

TEST_F(AnimTest, AnInactivePlayerDoesNotAdvance) {
    Animation* a = MakePlayer({MakeClip("walk", 1.0f, WrapMode::Loop)});
    a->Play("walk");
    Steps(1);
    hero->SetActive(false);
    Steps(10);
    hero->SetActive(true);
    // Only the single frame before deactivation counts; coming back neither rewinds the clip nor
    // catches up on the ten frames missed.
    EXPECT_NEAR(a->GetNormalizedTime("walk"), 0.02f, 1e-5f);
}

}  // namespace
}  // namespace qv::test
