// Every shipped scene in the window, as a player sees it: the picture is not one flat colour, and
// in every level the camera keeps the knight in view. The knight is found in the picture by
// drawing the same moment again with the knight switched off: the pixels that change are the
// knight's, and they must lie where the camera's projection puts the knight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "replay/InputScript.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowPictures.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

struct Scene {
    const char* name;
    const char* script;  ///< its autoplay under assets/input; none: the pointer is held throughout
    bool knight;         ///< a level: the knight must be in view
    double flat = 0.8;   ///< the most of the picture one colour may take
};

// Test names and failures show the scene by its name.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

// The levels are played as their autoplay plays them, so the knight is alive at every look.
const Scene kScenes[] = {
    {"level1", nullptr, true},
    {"level2", nullptr, true},
    {"level3", nullptr, true},
    {"level4", "level-level4.txt", true},
    {"level5", "level-level5.txt", true},
    {"level6", "level-level6.txt", true},
    {"level7", "level-level7.txt", true},
    {"level8", "level-level8.txt", true},
    {"level9", "level-level9.txt", true},
    {"level10", "level-level10.txt", true},
    {"example", nullptr, false},
    // One button on a plain background once its screen has closed, but never a blank picture.
    {"ui_example", "ui_example.txt", false, 0.995},
};

// Two looks a level: just after its start, and well into the run (the knight far from where it
// began, so a camera that stopped following has lost it).
constexpr int kLooks[] = {30, 330};

int Distance(const FrameImage& a, const FrameImage& b, size_t pixel) {
    const size_t i = pixel * 3;
    return std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
           std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
}

/// The share of the picture (sampled every 8 pixels) taken by its commonest colour, colours
/// counted in steps of 16 per channel.
double CommonestShare(const FrameImage& p) {
    std::map<int, int> counts;
    int samples = 0;
    for (int y = 0; y < p.height; y += 8)
        for (int x = 0; x < p.width; x += 8) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
            ++counts[(p.rgb[i] / 16) << 8 | (p.rgb[i + 1] / 16) << 4 | p.rgb[i + 2] / 16];
            ++samples;
        }
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return static_cast<double>(most) / samples;
}

class LevelPictures : public WindowPictures, public ::testing::WithParamInterface<Scene> {};

TEST_P(LevelPictures, ThePictureIsVariedAndTheKnightIsInView) {
    const Scene& scene = GetParam();
    Engine& engine = Engine::Get();
    std::optional<InputScript> script;
    if (scene.script)
        script = InputScript::Load(std::string(QUORVEL_SOURCE_DIR) + "/assets/input/" + scene.script);
    engine.PendingInput().SetHeldForever(!scene.script);
    engine.LoadNow({-1, scene.name});
    long long frame = 0;
    for (const int look : kLooks) {
        SCOPED_TRACE("frame " + std::to_string(look));
        // Only the pictures are skipped; every step runs as the game runs it.
        if (auto* render = engine.FindSubsystem<RenderSystem>()) render->SetPresentFollows(false);
        while (frame < look) {
            ++frame;
            front_->PollInput(engine.PendingInput());
            if (script) script->Feed(frame, static_cast<double>(frame) / 60, engine.PendingInput());
            engine.Step();
        }
        const FrameImage seen = Look();
        ASSERT_EQ(seen.rgb.size(), static_cast<size_t>(seen.width) * static_cast<size_t>(seen.height) * 3);
        EXPECT_LT(CommonestShare(seen), scene.flat) << "the picture is nearly one flat colour";
        if (!scene.knight) continue;

        SceneObject* knight = engine.Find("Knight");
        ASSERT_NE(knight, nullptr);
        ASSERT_TRUE(knight->ActiveInHierarchy());
        const CameraView camera = front_->Renderer().Frame().camera;
        const Vec2 screen{static_cast<float>(seen.width), static_cast<float>(seen.height)};
        const std::optional<Vec2> at =
            desktop::ProjectToScreen(camera, screen, knight->Position() + Vec3{0, 0.9f, 0});
        ASSERT_TRUE(at) << "the knight is behind the camera";
        // Inside the picture, with room for the whole knight around its middle.
        EXPECT_GT(at->x, 0.05f * screen.x);
        EXPECT_LT(at->x, 0.95f * screen.x);
        EXPECT_GT(at->y, 0.1f * screen.y);
        EXPECT_LT(at->y, 0.9f * screen.y);

        knight->SetActive(false);
        const FrameImage without = Look();
        knight->SetActive(true);
        ASSERT_EQ(without.rgb.size(), seen.rgb.size());
        long long changed = 0;
        double sumX = 0, sumY = 0;  // y from the bottom, as the projection's
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(seen.width) + static_cast<size_t>(x);
                if (Distance(seen, without, i) <= 40) continue;
                ++changed;
                sumX += x;
                sumY += seen.height - 1 - y;
            }
        // A knight of 1.8 units at the camera's distance covers thousands of pixels (some 1,900 under
        // level9's farther camera, 3,800 elsewhere).
        ASSERT_GT(changed, 1000) << "the knight is hidden or too small to see";
        const double cx = sumX / static_cast<double>(changed), cy = sumY / static_cast<double>(changed);
        // Some 5 pixels apart in the shipped levels (the sword and shield sit off the middle).
        EXPECT_LT(std::hypot(cx - at->x, cy - at->y), 30)
            << "the knight is drawn at " << cx << "," << cy << ", projected to " << at->x << "," << at->y;
    }
}

// The program's frame times (--frame-times): a line a picture, every step counted once, each picture's cost
// positive; a file that cannot be written fails the run.
class FrameTimes : public DesktopTest {};

TEST_F(FrameTimes, TheProgramWritesALineAPictureAndFailsOnAnUnwritableFile) {
    if (!DesktopTest::HaveDisplay())
        GTEST_SKIP() << "no display (the test command runs these under xvfb-run)";
    const TempFolder folder;
    const fs::path& dir = folder.Path();
    std::string errors;
    const auto run = [&](const fs::path& file) {
        ProcessResult result =
            RunProcess({QUORVEL_BINARY, "--scene", "level1", "--hold", "--frames", "30", "--frame-times",
                        file.string(), "--data-dir", (dir / "data").string()},
                       ProcessOptions().Env("SDL_AUDIODRIVER", "dummy"));
        errors = std::move(result.err);
        return result.exitCode;
    };
    ASSERT_EQ(run(dir / "times.txt"), 0);
    std::ifstream in(dir / "times.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "# frame steps milliseconds shown_at");
    long long lastFrame = -1, steps = 0;
    double lastShown = 0;
    for (; std::getline(in, line);) {
        long long frame = 0;
        int n = 0;
        double ms = 0, shown = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld %d %lf %lf", &frame, &n, &ms, &shown), 4) << line;
        EXPECT_GE(frame, lastFrame) << line;
        EXPECT_GT(ms, 0) << line;
        EXPECT_GE(shown, lastShown) << line;
        lastFrame = frame;
        lastShown = shown;
        steps += n;
    }
    EXPECT_EQ(lastFrame, 30);
    EXPECT_EQ(steps, 30);
    // A folder in the file's place: the run reports it and exits with 1.
    EXPECT_EQ(run(dir), 1);
    EXPECT_NE(errors.find("quorvel: frame times " + dir.string() + ": not written"), std::string::npos)
        << errors;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelPictures, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& look) {
                             return std::string(look.param.name);
                         });

}  // namespace
}  // namespace qv::test
