// Input scripts fed frame by frame: lines in any order, each event in the frame it names, in the
// script's order within a frame, however many wait for later frames.
#include "replay/InputScript.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// What the frames' input looked like: one entry per key pressed, in order.
std::vector<std::string> KeysByFrame(InputScript& script, long long frames, double step) {
    InputQueue queue;
    std::vector<std::string> seen;
    for (long long f = 1; f <= frames; ++f) {
        script.Feed(f, static_cast<double>(f) * step, queue);
        for (const std::string& k : queue.Latch().keysPressed) seen.push_back(std::to_string(f) + ":" + k);
    }
    return seen;
}

TEST(InputScriptFeed, EventsArriveInTheirFrameInScriptOrderWhateverTheLineOrder) {
    InputScript script = InputScript::Parse(
        "frame 5 key e\n"
        "time 0.05 key c\n"  // ends of frames at 60 fps: frame 3 ends at 0.05 s
        "frame 1 key a\n"
        "frame 3 key b\n"
        "time 0.05 key d\n"
        "frame 3 key z\n"
        "time 0 key y\n",
        "s");
    EXPECT_EQ(KeysByFrame(script, 6, 1.0 / 60),
              (std::vector<std::string>{"1:a", "1:y", "3:c", "3:b", "3:d", "3:z", "5:e"}));
}

TEST(InputScriptFeed, EventsForLaterFramesWaitForTheirFrame) {
    // The feeding cost per frame is measured in bench/platform; here, only that they come on time.
    std::string text = "frame 2 key now\n";
    for (int i = 0; i < 100000; ++i) text += "frame 500 key later\n";
    text += "time 1 key second\n";
    InputScript script = InputScript::Parse(text, "s");
    const std::vector<std::string> keys = KeysByFrame(script, 600, 1.0 / 60);
    ASSERT_EQ(keys.size(), 100002u);
    EXPECT_EQ(keys.front(), "2:now");
    EXPECT_EQ(keys[1], "60:second");
    EXPECT_EQ(keys.back(), "500:later");
}

}  // namespace
}  // namespace qv
