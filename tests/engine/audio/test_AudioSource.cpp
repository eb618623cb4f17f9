// The audio player's logical timeline and what its backend is told.
#include <gmock/gmock.h>

#include "tests/engine/anim/AnimFixture.h"

namespace qv::test {
namespace {

// Records what the timeline tells the output, one line per call.
struct RecordingBackend final : AudioBackend {
    // Not owned. The list belongs to the test fixture, while the backend itself is handed over to
    // the AudioSystem.
    std::vector<std::string>* lines;
    explicit RecordingBackend(std::vector<std::string>* l) : lines(l) {}
    // The volume is written as a whole percentage, 0.5 as 50. The cast cuts off fractions, so a
    // test should pick volumes that come out exact.
    void Start(const AudioVoice& v) override {
        lines->push_back("start " + std::to_string(v.id) + " " + v.clip->file + (v.loop ? " loop" : "") +
                         (v.oneShot ? " once" : "") + " vol " +
                         std::to_string(static_cast<int>(v.volume * 100)));
    }
    void Stop(uint64_t id) override { lines->push_back("stop " + std::to_string(id)); }
    void SetPaused(bool paused) override { lines->push_back(paused ? "pause" : "resume"); }
};

// The text serves as the first member and as the file, and the file is what the recorded lines
// show.
std::shared_ptr<const AudioClip> Sound(const char* file, float length) {
    return std::make_shared<const AudioClip>(AudioClip{file, length, file});
}

class AudioTest : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        // Set before the source exists, so that whatever the source causes is recorded.
        E().GetSubsystem<AudioSystem>().SetBackend(std::make_unique<RecordingBackend>(&out));
        object = E().CreateObject("Knight");
        // An AudioSource plays on awake unless told otherwise, so the flag is cleared while the
        // object is still inactive.
        object->SetActive(false);
        source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        object->SetActive(true);
    }
    std::vector<std::string> out;
    SceneObject* object = nullptr;
    AudioSource* source = nullptr;
    // One step is 0.02 s at time scale 1, so this clip lasts five steps and the next one three.
    std::shared_ptr<const AudioClip> step = Sound("step.wav", 0.1f);
    std::shared_ptr<const AudioClip> jump = Sound("jump.wav", 0.06f);
};

TEST_F(AudioTest, ANonLoopingClipEndsAfterItsLength) {
    source->SetClip(step);
    source->volume = 0.5f;
    source->Play();
    Steps(4);
    EXPECT_TRUE(source->IsPlaying());
    Steps(1);  // 0.1 s of scaled time
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(out, (std::vector<std::string>{"start 1 step.wav vol 50", "stop 1"}));
}

TEST_F(AudioTest, AOneShotOverlapsTheLoopingClipAndCountsAsPlaying) {
    source->loop = true;
    source->SetClip(step);
    source->Play();
    Steps(2);
    source->PlayOneShot(jump);
    // Twelve steps in all, 0.24 s: the one-shot ended after its three, and the loop is in its
    // third pass. New passes send nothing to the backend, so "stop 2" is the last line.
    Steps(10);  // past both lengths
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), step);
    EXPECT_EQ(out, (std::vector<std::string>{"start 1 step.wav loop vol 100", "start 2 jump.wav once vol 100",
                                             "stop 2"}));

    source->Stop();  // stops both
    EXPECT_FALSE(source->IsPlaying());
    source->PlayOneShot(jump);
    EXPECT_TRUE(source->IsPlaying());  // a one-shot alone counts too
    Steps(3);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, StopStopsTheMainClipAndEveryOneShot) {
    source->SetClip(step);
    source->Play();
    source->PlayOneShot(jump);
    source->PlayOneShot(jump);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    // The order in which the three voices stop is left open, and the start lines are in the list
    // as well.
    EXPECT_THAT(out, ::testing::IsSupersetOf({"stop 1", "stop 2", "stop 3"}));
    Steps(10);
    // Three starts and three stops. The ten steps go past both lengths, so a voice left in the
    // timeline would have added another stop.
    EXPECT_EQ(out.size(), 6u);  // nothing ends twice
}

TEST_F(AudioTest, PlayDelayedStartsAfterItsDelayOfScaledTime) {
    source->SetClip(step);
    // Each step now counts 0.01 s, so the delay of 0.1 s takes ten steps and the clip another ten.
    E().SetTimeScale(0.5);
    source->PlayDelayed(0.1f);
    Steps(9);  // 0.09 s of scaled time
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsScheduled());
    Steps(1);
    EXPECT_TRUE(source->IsPlaying());
    Steps(9);
    EXPECT_TRUE(source->IsPlaying());
    Steps(1);  // its length after the moment it was due
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ClearingTheLoopFlagEndsTheCurrentPass) {
    source->loop = true;
    source->SetClip(step);
    source->Play();
    // Two passes take 0.2 s of the 0.24 s. With the flag cleared, two more steps reach 0.28 s and
    // the third reaches 0.3 s, where the pass ends.
    Steps(12);  // 0.04 s into the third pass
    source->loop = false;
    Steps(2);
    EXPECT_TRUE(source->IsPlaying());
    Steps(1);  // end of the third pass
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, TimeScaleZeroFreezesTheTimeline) {
    source->SetClip(step);
    source->Play();
    Steps(2);
    E().SetTimeScale(0);
    // The clip stays at 0.04 s however many steps run, so three more at scale 1 complete its 0.1
    // s. The backend hears one pause and one resume, not one per step.
    Steps(50);
    EXPECT_TRUE(source->IsPlaying());
    E().SetTimeScale(1);
    Steps(3);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(out, (std::vector<std::string>{"start 1 step.wav vol 100", "pause", "resume", "stop 1"}));
}

TEST_F(AudioTest, PlayRestartsAndANewClipStopsTheOldOne) {
    source->SetClip(step);
    source->Play();
    Steps(4);
    // Without a restart the clip would end at 0.1 s, well before the 0.16 s reached after the next
    // four steps. The restart stops voice 1 first and then starts a new voice with the id 2.
    source->Play();
    Steps(4);
    EXPECT_TRUE(source->IsPlaying());  // 0.08 s into the restarted clip
    // Changing the clip stops the old one but does not start the new one, so no third start is
    // recorded.
    source->SetClip(jump);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(out, (std::vector<std::string>{"start 1 step.wav vol 100", "stop 1", "start 2 step.wav vol 100",
                                             "stop 2"}));
}

TEST_F(AudioTest, AnInactiveSourcePlaysNothingAndDeactivationStopsIt) {
    LogCapture log;
    source->SetClip(step);
    source->loop = true;
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'Knight' is not active: Play ignored"));
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceBecomesActive) {
    SceneObject* o = E().CreateObject("Music");
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    // Sets the field directly, as level data would, while the object is inactive; activating it is
    // what starts the clip.
    s->clip = step;
    EXPECT_FALSE(s->IsPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

// ---- Particle effects --------------------------------------------------------------------

TEST_F(AnimTest, ParticleEffectPlaysForItsDurationOrUntilStoppedWhenLooping) {
    SceneObject* o = E().CreateObject("Particles");
    auto* p = o->AddComponent<ParticleSystem>();  // plays on creation
    // Set after the effect has started and still obeyed, as the checks below show.
    p->duration = 0.1f;
    EXPECT_TRUE(p->IsPlaying());
    Steps(4);
    // The fifth step ends the effect 0.1 s after its first start; a restart here would have kept
    // it going until 0.18 s.
    p->Play();  // playing already: goes on, not restarted
    EXPECT_TRUE(p->IsPlaying());
    Steps(1);
    EXPECT_FALSE(p->IsPlaying());

    p->loop = true;
    p->Play();
    // 2 s, or twenty times the duration, so only the loop flag can keep it playing.
    Steps(100);
    EXPECT_TRUE(p->IsPlaying());
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
}

}  // namespace
}  // namespace qv::test
