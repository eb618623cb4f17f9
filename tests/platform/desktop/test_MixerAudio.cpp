// The mixer mirrors the audio timeline: on SDL's dummy audio driver (no sound card needed) the
// knight's jump in level 1 starts the jump sound, and muting and pausing reach the mixer. The
// whole game's sound, mixed onto SDL's disk driver in step with the game, never clips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/RenderSystem.h"
#include "gameplay/CharacterMover.h"
#include "platform/desktop/MixerAudio.h"
#include "replay/InputScript.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace qv::test {
namespace {

class Forward final : public AudioBackend {
  public:
    explicit Forward(desktop::MixerAudio& m) : m_(m) {}
    void Start(const AudioVoice& v) override { m_.Start(v); }
    void Stop(uint64_t id) override { m_.Stop(id); }
    void SetPaused(bool p) override { m_.SetPaused(p); }
    void Place(uint64_t id, Vec3 at) override { m_.Place(id, at); }

  private:
    desktop::MixerAudio& m_;
};

class MixerAudioTest : public DesktopTest {
  protected:
    void SetUp() override {
        if (!std::getenv("SDL_AUDIODRIVER") || std::string(std::getenv("SDL_AUDIODRIVER")) != "disk")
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

TEST_F(MixerAudioTest, VoicesHeldBeforeTheFirstPictureStartOnReleaseUnlessStoppedMeanwhile) {
    ASSERT_TRUE(mixer_->IsOpen());
    auto voice = [](uint64_t id, const char* file) {
        auto clip = std::make_shared<AudioClip>();
        clip->length = 5;
        clip->file = file;
        AudioVoice v;
        v.id = id;
        v.clip = clip;
        v.loop = true;
        return v;
    };
    mixer_->HoldStarts(true);
    mixer_->Start(voice(1, "clips/music_theme.wav"));
    mixer_->Start(voice(2, "clips/knight_death.wav"));
    mixer_->Place(1, {3, 0, 0});
    EXPECT_TRUE(mixer_->PlayingFiles().empty());
    mixer_->Stop(2);
    mixer_->HoldStarts(false);
    EXPECT_TRUE(Playing("clips/music_theme.wav"));
    EXPECT_FALSE(Playing("clips/knight_death.wav")) << "stopped before it was heard";
    mixer_->Stop(1);
}

TEST_F(MixerAudioTest, AStoppedMusicLoopPlaysAgainAndNeverCutsAnotherVoiceOfIt) {
    ASSERT_TRUE(mixer_->IsOpen());
    auto clip = std::make_shared<AudioClip>();
    clip->length = 16;
    clip->file = "clips/music_theme.wav";
    auto voice = [&](uint64_t id) {
        AudioVoice v;
        v.id = id;
        v.clip = clip;
        v.loop = true;
        return v;
    };
    mixer_->Start(voice(1));
    mixer_->Start(voice(2));
    mixer_->Stop(1);
    EXPECT_TRUE(Playing("clips/music_theme.wav")) << "the other voice of the music still plays";
    mixer_->Stop(2);
    EXPECT_FALSE(Playing("clips/music_theme.wav"));
    // Its samples were given back: playing it again loads it again.
    mixer_->Start(voice(3));
    EXPECT_TRUE(Playing("clips/music_theme.wav"));
    mixer_->Stop(3);
}

TEST(MixerLimiter, HoldsEveryPeakUnderTheCeilingAndGivesTheHeadroomBack) {
    // A lone sound comes back at its own level; a sum that would clip is held under the ceiling.
    std::vector<int16_t> quiet(2000, static_cast<int16_t>(1000 * desktop::MixerAudio::kHeadroom));
    float gain = desktop::MixerAudio::kMakeUp;
    desktop::MixerAudio::Limit(quiet.data(), static_cast<int>(quiet.size()), gain);
    EXPECT_EQ(quiet.back(), 1000);
    std::vector<int16_t> loud(2000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<int16_t>(i % 4 < 2 ? 32767 : -32768);
    desktop::MixerAudio::Limit(loud.data(), static_cast<int>(loud.size()), gain);
    for (int16_t v : loud)
        ASSERT_LE(std::abs(v), static_cast<int>(desktop::MixerAudio::kCeiling * 32767) + 1);
    EXPECT_EQ(desktop::MixerAudio::DistanceGain(2), 1.0f);
    EXPECT_FLOAT_EQ(desktop::MixerAudio::DistanceGain(20), 0.25f);
    EXPECT_EQ(desktop::MixerAudio::DistanceGain(45), 0.0f);
}

/// SDL's disk driver writes the mix to a file, a block (23 ms of sound) every 5 ms; the game
/// steps as fast as it can but never ahead of the mix, so each sound starts about where the
/// game started it. (The mixing thread cannot wait for the game: it holds the lock every call
/// into the mixer takes.)
class WholeGameMix : public MixerAudioTest {
  protected:
    void SetUp() override {
        file_ =
            std::filesystem::temp_directory_path() / ("quorvel-mix-" + std::to_string(::getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);
        MixerAudioTest::SetUp();
    }
    void TearDown() override {
        MixerAudioTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        std::filesystem::remove(file_);
    }
    std::filesystem::path file_;
};

TEST_F(WholeGameMix, TheWholeGamesMixRenderedToAFileHasNoClippedSample) {
    ASSERT_TRUE(mixer_->IsOpen());
    std::mutex m;
    std::condition_variable moved;
    double mixed = 0, lag = 0;  // seconds of mix written; the most the game fell behind it
    constexpr double kLead = 0.05;
    mixer_->SetMixWatcher([&](const int16_t*, int count) {
        std::lock_guard lock(m);
        mixed += count / 2 / 44100.0;
        moved.notify_all();
    });
    // Every level as its autoplay plays it (the first three need only a held pointer), one after
    // the other: the whole run's sound, the menu aside.
    Engine& engine = Engine::Get();
    double played = 0;
    for (int level = 1; level <= 10; ++level) {
        const std::string name = "level" + std::to_string(level);
        std::optional<InputScript> script;
        if (level >= 4)
            script =
                InputScript::Load(std::string(QUORVEL_SOURCE_DIR) + "/assets/input/level-" + name + ".txt");
        engine.PendingInput().SetHeldForever(!script);
        engine.LoadNow({-1, name});
        int afterVictory = 0;
        for (long long frame = 1; frame <= 30 * 60 && engine.LoadedLevel().name == name; ++frame) {
            if (script) script->Feed(frame, static_cast<double>(frame) / 60, engine.PendingInput());
            engine.Step();
            mixer_->SetListener(RenderSystem::Gather({1280, 720}).camera.position);
            played += 1.0 / 60;
            std::unique_lock lock(m);
            lag = std::max(lag, mixed - played);
            moved.wait_for(lock, std::chrono::seconds(5), [&] { return mixed >= played - kLead; });
            const SceneObject* knight = engine.Find("Knight");
            if (knight && knight->GetComponent<CharacterMover>()->victory && ++afterVictory == 3 * 60)
                break;  // the victory's sound has been heard
        }
        if (level < 10)
            EXPECT_NE(engine.LoadedLevel().name, name) << "the autoplay did not leave " << name;
        else
            EXPECT_EQ(afterVictory, 3 * 60) << "no victory";
    }
    mixer_->SetMixWatcher(nullptr);
    EXPECT_LT(lag, 0.25) << "the game fell behind its sound: overlaps were not heard as played";
    Engine::Get().GetSubsystem<AudioSystem>().SetBackend(nullptr);
    mixer_.reset();  // closes the device: the file is complete

    std::ifstream in(file_, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    ASSERT_GT(samples.size(), static_cast<size_t>(played * 0.9 * 44100 * 2))
        << "the mix covers the whole game";
    size_t clipped = 0, loud = 0;
    for (int16_t s : samples) {
        clipped += s == 32767 || s == -32768;
        loud += std::abs(static_cast<int>(s)) > 1000;
    }
    EXPECT_EQ(clipped, 0u);
    EXPECT_GT(loud, samples.size() / 100) << "the game was heard at all";
}

}  // namespace
}  // namespace qv::test
