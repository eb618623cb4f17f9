// Text through the glyph atlas: Latin from DejaVu Sans, Chinese from WenQuanYi Micro Hei, every
// shipped string with real glyphs, and lines placed as their anchor says.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "platform/desktop/FontLookup.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/TextAtlas.h"

namespace qv::desktop {
namespace {

// Checks how text becomes positioned quads by laying strings out in a TextAtlas and reading back
// the run's quads, its count of missing glyphs and the face picked for each character. Each test
// builds its own atlas, so glyphs cached by one cannot hide a failure in another. Screen
// rectangles have y growing upwards. The helper here feeds the first test: it drops a table's
// header, keeps what follows the first tab of each line and skips lines without one. A table that
// cannot be opened yields an empty list.
std::vector<std::string> TableTexts(const std::string& file) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/assets/loc/" + file);
    std::vector<std::string> out;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out.push_back(line.substr(tab + 1));
    }
    return out;
}

TEST(TextAtlas, EveryShippedStringHasRealGlyphsInEveryLanguage) {
    TextAtlas atlas;
    for (const char* table : {"loc_en.tsv", "loc_zh.tsv", "loc_zh_tw.tsv"}) {
        const std::vector<std::string> texts = TableTexts(table);
        // A table that failed to open has no texts, and the loop below would then pass without
        // checking anything.
        ASSERT_GT(texts.size(), 5u) << table;
        for (const std::string& text : texts) {
            const TextRun run = atlas.Layout(text, 28, {{0, 0}, {1280, 720}}, TextAnchor::UpperLeft);
            EXPECT_EQ(run.missing, 0) << table << ": " << text;
            EXPECT_FALSE(run.quads.empty()) << table << ": " << text;
        }
    }
}

TEST(TextAtlas, ChineseFallsBackToTheChineseFaceAndLatinStaysOnDejaVu) {
    TextAtlas atlas;
    const std::vector<std::string> faces = atlas.FacesOf("A开開");
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_NE(faces[0].find("DejaVuSans"), std::string::npos) << faces[0];
    EXPECT_NE(faces[1].find("wqy-microhei"), std::string::npos) << faces[1];
    EXPECT_NE(faces[2].find("wqy-microhei"), std::string::npos) << faces[2];
    // A code point no face has is counted, never drawn as a box.
    const TextRun run = atlas.Layout("\xEE\x80\x80", 20, {{0, 0}, {100, 100}}, TextAnchor::UpperLeft);
    EXPECT_EQ(run.missing, 1);
    EXPECT_TRUE(run.quads.empty());
}

// The default chain is read before the variable is set, so it can serve as the expected answer.
// The variable is unset again before any glyph is asked for, so the atlas must have taken its list
// of faces while being constructed. The Chinese character then has to get past the path that does
// not exist and reach the default fallback.
TEST(TextAtlas, AFallbackFaceThatDoesNotOpenIsPassedOverWhenAGlyphFirstNeedsIt) {
    const std::vector<FontFile> chain = ChainFaces();
    ASSERT_EQ(chain.size(), 2u);
    setenv("QUORVEL_FONTS", (chain[0].path + ":/no/such/face.ttf").c_str(), 1);
    TextAtlas atlas;
    unsetenv("QUORVEL_FONTS");
    const std::vector<std::string> faces = atlas.FacesOf("A开");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], chain[0].path);
    EXPECT_EQ(faces[1], chain[1].path);
    EXPECT_EQ(atlas.Layout("开", 20, {{0, 0}, {200, 50}}, TextAnchor::UpperLeft).missing, 0);
}

TEST(TextAtlas, LinesSitWhereTheirAnchorSays) {
    TextAtlas atlas;
    const ScreenRect rect{{100, 100}, {500, 300}};
    auto bounds = [&](TextAnchor a) {
        const TextRun run = atlas.Layout("Start", 32, rect, a);
        // The box starts inside out so that the first quad replaces both corners. A run without
        // quads leaves it that way, and the checks below fail.
        ScreenRect b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (const GlyphQuad& q : run.quads) {
            b.min = {std::min(b.min.x, q.min.x), std::min(b.min.y, q.min.y)};
            b.max = {std::max(b.max.x, q.max.x), std::max(b.max.y, q.max.y)};
        }
        return b;
    };
    const ScreenRect centre = bounds(TextAnchor::MiddleCenter);
    EXPECT_NEAR(centre.Center().x, 300, 6);
    EXPECT_NEAR(centre.Center().y, 200, 12);
    const ScreenRect upperLeft = bounds(TextAnchor::UpperLeft);
    EXPECT_NEAR(upperLeft.min.x, 100, 4);
    // The rectangle's top edge is y = 300, so upper-left text must end between 280 and 300.
    EXPECT_LE(upperLeft.max.y, 300);
    EXPECT_GT(upperLeft.max.y, 280);
    const ScreenRect lowerRight = bounds(TextAnchor::LowerRight);
    EXPECT_NEAR(lowerRight.max.x, 500, 4);
    EXPECT_LT(lowerRight.min.y, 130);
}

TEST(TextAtlas, ATextBiggerThanTheWholeAtlasIsLaidOutWithoutEndlessRetries) {
    TextAtlas atlas;
    std::string many;
    // Builds 120 consecutive characters from U+4E00 as three-byte UTF-8, a form that fits U+0800
    // to U+FFFF: the first becomes E4 B8 80.
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 120; ++cp) {
        many += static_cast<char>(0xE0 | (cp >> 12));
        many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (cp & 0x3F));
    }
    const TextRun run = atlas.Layout(many, 256, {{0, 0}, {100000, 100000}}, TextAnchor::UpperLeft);
    EXPECT_EQ(run.missing, 0);
    EXPECT_EQ(run.quads.size(), 120u);
    // The atlas still serves ordinary text afterwards.
    EXPECT_FALSE(atlas.Layout("Start", 20, {{0, 0}, {200, 50}}, TextAnchor::UpperLeft).quads.empty());
}

TEST(TextAtlas, LongLinesWrapAtSpacesAndChineseAnywhere) {
    TextAtlas atlas;
    const ScreenRect narrow{{0, 0}, {120, 400}};
    auto lines = [&](const std::string& text) {
        const TextRun run = atlas.Layout(text, 20, narrow, TextAnchor::UpperLeft);
        std::vector<float> tops;
        for (const GlyphQuad& q : run.quads) {
            EXPECT_LE(q.max.x, 121) << text;
            if (std::find(tops.begin(), tops.end(), q.max.y) == tops.end()) tops.push_back(q.max.y);
        }
        // Glyph tops differ within one line, as "S" and "a" do, so counting distinct tops would
        // give too many lines. The drop from the first top to the last new one is measured in text
        // sizes instead: 24 pixels at size 20 rounds to 1, giving 2 lines, while a few pixels
        // round to 0, giving 1.
        return run.quads.empty() ? 0 : static_cast<int>(std::round((tops.front() - tops.back()) / 20.0f)) + 1;
    };
    EXPECT_GE(lines("Deaths on the way: forty two"), 2);
    EXPECT_GE(lines("一路上死亡次数很多很多很多很多"), 2);
    EXPECT_EQ(lines("Start"), 1);
}

TEST(TextAtlas, IllFormedBytesShowAsReplacementsNeverAsTheLettersTheyDisguise) {
    TextAtlas atlas;
    // A glyph is recognised by its corner in the atlas, so the comparisons need it to keep that
    // place from one call to the next.
    auto glyphs = [&](std::string_view text) {
        std::vector<Vec2> uvs;
        for (const GlyphQuad& q : atlas.Layout(text, 20, {{0, 0}, {400, 100}}, TextAnchor::UpperLeft).quads)
            uvs.push_back(q.uvMin);
        return uvs;
    };
    const std::vector<Vec2> replacement = glyphs("\xEF\xBF\xBD");
    ASSERT_EQ(replacement.size(), 1u);
    const auto same = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
        return true;
    };
    // Neither byte can belong to a valid character here, so each gets its own replacement.
    EXPECT_TRUE(same(glyphs("\xC0\xAF"), {replacement[0], replacement[0]})) << "an overlong slash";
    EXPECT_TRUE(same(glyphs("\xED\xA0\x80"), {replacement[0], replacement[0], replacement[0]}))
        << "a surrogate";
    // These are the first two bytes of 开 (E5 BC 80); a valid but unfinished start counts as one
    // error, not two.
    EXPECT_TRUE(same(glyphs("\xE5\xBC"), replacement)) << "a cut letter";
    EXPECT_FALSE(same(glyphs("/"), replacement));
}

TEST(TextAtlas, LetteringThatGrowsThroughEverySizeIsRasterisedAtAFewAndScaledDown) {
    for (float exact : {8.0f, 16.0f, 28.5f, 40.0f}) EXPECT_EQ(RasterPixels(exact), exact);
    std::set<long> sizes;
    // Quarter steps are exact in a float, so the loop really reaches 300. Beyond kMaxPixels only
    // the lower bound above is checked.
    for (float pixels = 40.25f; pixels <= 300; pixels += 0.25f) {
        const float raster = RasterPixels(pixels);
        // Glyphs are only ever scaled down, and by at most an eighth of an octave, up to the
        // largest size the atlas rasterises.
        EXPECT_GE(raster, pixels);
        if (pixels <= TextAtlas::kMaxPixels) {
            EXPECT_LT(raster, pixels * 1.0906f) << pixels;
            sizes.insert(std::lround(raster));
        }
    }
    EXPECT_LE(sizes.size(), 23u);
    // The end screen's title grows from a fifth of its size; at 1280 x 720 it passes every size
    // up to 96 pixels, at 1920 x 1080 up to 144.
    TextAtlas atlas;
    // All 251 sizes go through one atlas, so its height shows what the whole animation adds up to.
    for (float pixels = 19; pixels <= 144; pixels += 0.5f)
        atlas.Layout("Quorvel", RasterPixels(pixels), {{0, 0}, {1920, 1080}}, TextAnchor::MiddleCenter);
    EXPECT_LE(atlas.Height(), 1024);
}

}  // namespace
}  // namespace qv::desktop
