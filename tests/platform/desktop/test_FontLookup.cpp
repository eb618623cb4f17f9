// The chain's faces come from fontconfig by family: the two Debian font packages the game
// depends on, each file once, and no stand-in of another family for one the system lacks.
#include <gtest/gtest.h>

#include "platform/desktop/FontLookup.h"

namespace qv::desktop {
namespace {

TEST(FontLookup, FindsTheFamiliesOfTheChainAndRefusesAStandIn) {
    const auto latin = FindFont("DejaVu Sans", "en");
    ASSERT_TRUE(latin);
    EXPECT_NE(latin->path.find("DejaVuSans.ttf"), std::string::npos) << latin->path;
    const auto chinese = FindFont("WenQuanYi Micro Hei", "zh-tw");
    ASSERT_TRUE(chinese);
    EXPECT_NE(chinese->path.find("wqy-microhei"), std::string::npos) << chinese->path;
    // The proportional face of the collection, not its Mono sibling.
    EXPECT_EQ(chinese->index, 0);
    // Fontconfig answers every question with some font; an absent family must stay absent.
    EXPECT_FALSE(FindFont("Quorvel No Such Family", "en"));
}

TEST(FontLookup, TheChainIsLatinThenChineseWithEachFaceOnce) {
    const std::vector<FontFile> faces = ChainFaces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NE(faces[0].path.find("DejaVuSans.ttf"), std::string::npos) << faces[0].path;
    EXPECT_NE(faces[1].path.find("wqy-microhei"), std::string::npos) << faces[1].path;
}

}  // namespace
}  // namespace qv::desktop
