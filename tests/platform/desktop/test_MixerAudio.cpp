// The mixer mirrors the audio timeline: on SDL's dummy audio driver (no sound card needed) the
// knight's jump in level 1 starts the jump sound, and muting and pausing reach the mixer. The
// whole game's sound, from the menu through every level to the end screen, mixed onto SDL's disk
// driver in step with the game, never clips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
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

AudioVoice LoopVoice(uint64_t id, const char* file) {
    auto clip = std::make_shared<AudioClip>();
    clip->length = 5;
    clip->file = file;
    AudioVoice v;
    v.id = id;
    v.clip = clip;
    v.loop = true;
    return v;
}

TEST_F(MixerAudioTest, VoicesHeldBeforeTheFirstPictureStartOnReleaseUnlessStoppedMeanwhile) {
    ASSERT_TRUE(mixer_->IsOpen());
    const auto voice = LoopVoice;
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

TEST_F(MixerAudioTest, VoicesAskedBeforeTheDeviceOpensStartOnceItIsOpenAndReleasedInEitherOrder) {
    Engine::Get().GetSubsystem<AudioSystem>().SetBackend(nullptr);
    mixer_.reset();  // the window's mixer opens its device only after the first picture
    for (const bool releaseFirst : {true, false}) {
        SCOPED_TRACE(releaseFirst ? "released, then opened" : "opened, then released");
        desktop::MixerAudio later(desktop::MixerAudio::Later{});
        later.HoldStarts(true);
        later.Start(LoopVoice(1, "clips/music_theme.wav"));
        later.Start(LoopVoice(2, "clips/knight_death.wav"));
        later.Place(1, {3, 0, 0});
        later.Stop(2);
        releaseFirst ? later.HoldStarts(false) : later.OpenDevice();
        EXPECT_TRUE(later.PlayingFiles().empty());
        releaseFirst ? later.OpenDevice() : later.HoldStarts(false);
        ASSERT_TRUE(later.IsOpen());
        EXPECT_EQ(later.PlayingFiles(), std::vector<std::string>{"clips/music_theme.wav"});
    }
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

/// SDL's disk driver writes the mix to a file; here the file is a pipe with room for one block
/// (23 ms of sound) that the fixture drains only as far as the game has played. The driver writes
/// outside the mixer's lock, so a full pipe holds the mix back without holding the game up: the
/// two stay in step however fast or slow either runs, and the whole game's sound takes about as
/// long as its steps do. (The mixing thread itself cannot wait for the game: it holds the lock
/// every call into the mixer takes.)
class WholeGameMix : public MixerAudioTest {
  protected:
    static constexpr double kBytesPerSecond = 44100.0 * 2 * sizeof(int16_t);

    void SetUp() override {
        pipe_ =
            std::filesystem::temp_directory_path() / ("quorvel-mix-" + std::to_string(::getpid()) + ".pipe");
        std::filesystem::remove(pipe_);
        ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0) << pipe_;
        // Open for reading first (without waiting for a writer), so the driver's open returns.
        reader_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader_, 0) << pipe_;
        ::fcntl(reader_, F_SETPIPE_SZ, 4096);
        ::fcntl(reader_, F_SETFL, 0);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", pipe_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        MixerAudioTest::SetUp();
        up_ = true;
        if (mixer_->IsOpen()) drain_ = std::thread([this] { Drain(); });
    }
    void TearDown() override {
        if (up_) {
            CloseMixer();
            MixerAudioTest::TearDown();
        }
        unsetenv("SDL_AUDIODRIVER");
        if (reader_ >= 0) ::close(reader_);
        std::filesystem::remove(pipe_);
    }

    /// Lets the mix run up to `seconds` of sound, and waits (a while at most) until it is there
    /// less `lead`; answers the seconds mixed so far.
    double MixUpTo(double seconds, double lead) {
        std::unique_lock lock(m_);
        allowed_ = seconds + lead;
        moved_.notify_all();
        moved_.wait_for(lock, std::chrono::seconds(5), [&] { return Mixed() >= seconds - lead; });
        return Mixed();
    }
    /// Closes the device, draining all it still writes: the mix is complete.
    void CloseMixer() {
        {
            std::lock_guard lock(m_);
            closing_ = true;
            moved_.notify_all();
        }
        Engine::Get().GetSubsystem<AudioSystem>().SetBackend(nullptr);
        mixer_.reset();
        if (drain_.joinable()) drain_.join();
    }
    std::vector<int16_t> Samples() const {
        std::vector<int16_t> out(bytes_.size() / sizeof(int16_t));
        std::memcpy(out.data(), bytes_.data(), out.size() * sizeof(int16_t));
        return out;
    }

  private:
    double Mixed() const { return static_cast<double>(bytes_.size()) / kBytesPerSecond; }
    void Drain() {
        char block[4096];
        for (;;) {
            size_t room = sizeof block;
            {
                std::unique_lock lock(m_);
                moved_.wait(lock, [&] { return closing_ || Mixed() < allowed_; });
                if (!closing_)
                    room = std::min(room, static_cast<size_t>((allowed_ - Mixed()) * kBytesPerSecond) + 4);
            }
            const ssize_t got = ::read(reader_, block, room);
            if (got <= 0) return;  // the device closed its end
            std::lock_guard lock(m_);
            bytes_.insert(bytes_.end(), block, block + got);
            moved_.notify_all();
        }
    }

    std::filesystem::path pipe_;
    bool up_ = false;  // the engine and the mixer were set up
    int reader_ = -1;
    std::thread drain_;
    std::mutex m_;
    std::condition_variable moved_;
    double allowed_ = 0;
    bool closing_ = false;
    std::vector<char> bytes_;
};

TEST_F(WholeGameMix, TheWholeGamesMixRenderedToAFileHasNoClippedSample) {
    ASSERT_TRUE(mixer_->IsOpen());
    constexpr double kLead = 0.05;
    double lag = 0;  // the most the mix ran ahead of the game
    // The whole game as its script plays it: the opening and its menu, every level, the victory,
    // the end screen and the way back to the opening.
    Engine& engine = Engine::Get();
    InputScript script = InputScript::Load(std::string(QUORVEL_SOURCE_DIR) + "/assets/input/whole-game.txt");
    engine.LoadNow({0, ""});
    std::vector<std::string> scenes{engine.LoadedLevel().name};
    double played = 0;
    int afterReturn = 0;
    bool victory = false;
    for (long long frame = 1; frame <= 170 * 60 && afterReturn < 60; ++frame) {
        script.Feed(frame, static_cast<double>(frame) / 60, engine.PendingInput());
        engine.Step();
        if (engine.LoadedLevel().name != scenes.back()) scenes.push_back(engine.LoadedLevel().name);
        if (scenes.size() > 1 && scenes.back() == "opening") ++afterReturn;
        const SceneObject* knight = engine.Find("Knight");
        victory = victory || (knight && knight->GetComponent<CharacterMover>()->victory);
        mixer_->SetListener(RenderSystem::Gather({1280, 720}).camera.listener);
        played += 1.0 / 60;
        lag = std::max(lag, MixUpTo(played, kLead) - played);
    }
    const std::vector<std::string> expected{"opening", "level1", "level2", "level3", "level4",  "level5",
                                            "level6",  "level7", "level8", "level9", "level10", "opening"};
    EXPECT_EQ(scenes, expected) << "the script did not play the whole game";
    EXPECT_TRUE(victory);
    EXPECT_LT(lag, 0.25) << "the game fell behind its sound: overlaps were not heard as played";
    CloseMixer();

    const std::vector<int16_t> samples = Samples();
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
