// The mixer mirrors the audio timeline: on SDL's dummy audio driver (no sound card needed) the
// knight's jump in level 1 starts the jump sound, and muting and pausing reach the mixer.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "platform/desktop/MixerAudio.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace qv::test {
namespace {

class Forward final : public AudioBackend {
  public:
    explicit Forward(desktop::MixerAudio& m) : m_(m) {}
    void Start(const AudioVoice& v) override { m_.Start(v); }
    void Stop(uint64_t id) override { m_.Stop(id); }
    void SetPaused(bool p) override { m_.SetPaused(p); }

  private:
    desktop::MixerAudio& m_;
};

class MixerAudioTest : public DesktopTest {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DesktopTest::SetUp();
        mixer_ = std::make_unique<desktop::MixerAudio>();
        Engine::Get().GetSubsystem<AudioSystem>().SetBackend(std::make_unique<Forward>(*mixer_));
    }
    void TearDown() override {
        DesktopTest::TearDown();
        Engine::Get().GetSubsystem<AudioSystem>().SetBackend(nullptr);
        mixer_.reset();
    }
    bool Playing(const std::string& file) const {
        const auto files = mixer_->PlayingFiles();
        return std::find(files.begin(), files.end(), file) != files.end();
    }
    std::unique_ptr<desktop::MixerAudio> mixer_;
};

TEST_F(MixerAudioTest, TheKnightsJumpStartsTheJumpSoundOnTheMixer) {
    ASSERT_TRUE(mixer_->IsOpen());
    Engine::Get().LoadNow({-1, "level1"});
    Engine::Get().PendingInput().SetHeldForever(true);  // run: the first jump comes at JumpA
    bool jumped = false;
    for (int frame = 0; frame < 600 && !jumped; ++frame) {
        EXPECT_FALSE(Playing("clips/knight_jump.wav")) << frame;
        Engine::Get().Step();
        jumped = Playing("clips/knight_jump.wav");
    }
    EXPECT_TRUE(jumped);
}

TEST_F(MixerAudioTest, AVoiceStoppedByTheTimelineStopsOnTheMixer) {
    ASSERT_TRUE(mixer_->IsOpen());
    auto clip = std::make_shared<AudioClip>();
    clip->length = 5;
    clip->file = "clips/knight_death.wav";
    AudioVoice v;
    v.id = 41;
    v.clip = clip;
    v.loop = true;
    mixer_->Start(v);
    EXPECT_TRUE(Playing("clips/knight_death.wav"));
    mixer_->SetVolumes(0.5f, 0.5f, true);  // muted voices still play, silently
    mixer_->SetPaused(true);
    EXPECT_TRUE(Playing("clips/knight_death.wav"));
    mixer_->Stop(41);
    EXPECT_FALSE(Playing("clips/knight_death.wav"));
    // A file that does not exist is one log line, and nothing plays.
    clip->file = "clips/no_such.wav";
    v.id = 42;
    mixer_->Start(v);
    EXPECT_TRUE(mixer_->PlayingFiles().empty());
}

}  // namespace
}  // namespace qv::test
