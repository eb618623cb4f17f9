// Effects that only show (shake, flash, dust, glows, remains, plates' wiring) change nothing the game
// reads: every shipped level played by its autoplay, and level5 held into its deaths, reaches the same
// state frame for frame with the effects on and off, while the pictures gathered on the way do show
// them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/render/Feedback.h"
#include "engine/render/RenderSystem.h"
#include "replay/InputScript.h"
#include "replay/StateDigest.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace qv::test {
namespace {

struct Played {
    std::vector<uint64_t> digests;  // after every frame
    int decorated = 0;              // gathered frames the effects added something to
    int linked = 0;                 // gathered frames that show a plate's wiring
};

class FeedbackRuns : public DesktopTest {
  protected:
    /// `level` for `frames` frames, by its autoplay or with the pointer held, effects on or off;
    /// every frame is also gathered as a picture would be.
    Played Play(const std::string& level, bool held, int frames, bool effects) {
        TearDown();
        SetUp();
        Feedback::Get().SetEnabled(effects);
        std::optional<InputScript> script;
        if (!held)
            script =
                InputScript::Load(std::string(QUORVEL_SOURCE_DIR) + "/assets/input/level-" + level + ".txt");
        Engine& engine = Engine::Get();
        engine.PendingInput().SetHeldForever(held);
        engine.LoadNow({-1, level});
        Played out;
        for (int frame = 1; frame <= frames; ++frame) {
            if (script) script->Feed(frame, static_cast<double>(frame) / 60, engine.PendingInput());
            engine.Step();
            const FrameDescription picture = RenderSystem::Gather({1280, 720});
            bool shown = false;
            bool linked = false;
            for (const MeshInstance& m : picture.meshes) {
                shown = shown || m.object == "Feedback dust" || m.object == "Feedback remains";
                linked = linked || m.object == "Plate link";
            }
            for (const CanvasItem& c : picture.canvas) shown = shown || c.object == "Feedback flash";
            out.decorated += shown;
            out.linked += linked;
            out.digests.push_back(StateDigest());
        }
        return out;
    }
};

TEST_F(FeedbackRuns, TheGameReachesTheSameStateWithTheEffectsOnAndOff) {
    struct Case {
        const char* level;
        bool held;
        int frames;
        bool plates = false;  // the level has plates
    };
    for (const Case c :
         {Case{"level4", false, 600}, Case{"level5", true, 1200}, Case{"level6", false, 600, true},
          Case{"level7", false, 600}, Case{"level8", false, 600, true}, Case{"level9", false, 900},
          Case{"level10", false, 1200}}) {
        SCOPED_TRACE(c.level);
        const Played on = Play(c.level, c.held, c.frames, true);
        const Played off = Play(c.level, c.held, c.frames, false);
        ASSERT_EQ(on.digests.size(), off.digests.size());
        for (size_t i = 0; i < on.digests.size(); ++i)
            ASSERT_EQ(on.digests[i], off.digests[i]) << "the runs part in frame " << i + 1;
        EXPECT_GT(on.decorated, 0) << "the effects were never drawn";
        EXPECT_EQ(off.decorated, 0);
        if (c.plates) {
            EXPECT_GT(on.linked, 0) << "the plates' wiring was never drawn";
        }
        EXPECT_EQ(off.linked, 0);
    }
}

}  // namespace
}  // namespace qv::test
