// Screenshots: the C key, the debounce, the PNG that lands in the pictures folder or else the data
// folder, and failures that must leave the key working.
#include <png.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "engine/Log.h"
#include "menu/CapScreen.h"
#include "platform/ScreenCapture.h"
#include "tests/menu/DialogFixture.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

/// A front end that has presented one small picture.
class FakeFrontEnd final : public FrontEnd {
  public:
    void Open() override {}
    bool PollInput(InputQueue&) override { return true; }
    double StepSeconds() const override { return 1.0 / 60; }
    int StepsDue() override { return 1; }
    void Present() override {}
    PixelSize DrawableSize() const override { return {image.width, image.height}; }
    // Before anything is presented this returns false and leaves `out` untouched;
    // AFailedSaveLogsOneLineAndLeavesTheKeyWorking clears `presented` to take that path.
    bool Capture(FrameImage& out) const override {
        if (!presented) return false;
        out = image;
        return true;
    }
    bool presented = true;
    // 3 x 2, rows from the top: red, green, blue over white, black, grey.
    FrameImage image{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}};
};

// Reads a PNG back as tight RGB rows from the top. A file that cannot be opened or decoded fails
// the test and gives an empty image.
FrameImage DecodePng(const fs::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    FrameImage out;
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a decoding error by jumping back here, so this must be set before the first
    // read call, and this branch has to release the reader and the file itself.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "not a PNG: " << path;
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return FrameImage{};
    }
    png_init_io(png, f);
    // The identity transform converts nothing, so the colour type and depth checked next are those
    // stored in the file. The row copy below relies on them: three bytes a pixel.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    // The rows belong to the png structure and must be copied before it is destroyed.
    for (int y = 0; y < out.height; ++y) out.rgb.insert(out.rgb.end(), rows[y], rows[y] + out.width * 3);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

// The error code keeps a missing folder from throwing: it gives an empty list, which the cases
// read as no screenshot. The order of the paths is unspecified.
std::vector<fs::path> Shots(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
    return out;
}

class CapScreenTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // No pictures folder unless a case writes user-dirs.dirs: the player's own is not read.
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::unsetenv("XDG_PICTURES_DIR");
        // The service only borrows `front`, a member of this fixture, so TearDown resets the
        // service while that member still exists.
        Service<FrontEnd>::Install(Service<FrontEnd>::Borrowed(front));
        cap = E().CreateObject("Capture")->AddComponent<CapScreen>();
        Steps(1);
    }
    void TearDown() override {
        Service<FrontEnd>::Reset();
        DialogTest::TearDown();
    }
    // Queues the key and runs the one frame that handles it, so each press also moves the clock on
    // by 1/60 s.
    void PressC() {
        E().PendingInput().PressKey("c");
        Steps(1);
    }

    FakeFrontEnd front;
    CapScreen* cap = nullptr;
    LogCapture log;
};

TEST_F(CapScreenTest, ThePressedFrameLandsInTheDataFolderAsAPngWithItsRowsFromTheTop) {
    // Fifteen frames are 0.25 s, enough for the debounce to have passed since the start.
    Steps(15);
    PressC();
    // The capture is finished within the frame of the key press.
    EXPECT_FALSE(cap->isCapturing);
    const auto shots = Shots(DataFolder());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(std::regex_match(shots[0].filename().string(),
                                 std::regex(R"(screencapture_\d{4}-\d\d-\d\d \d\d-\d\d-\d\d-\d{4}\.png)")))
        << shots[0];
    const FrameImage back = DecodePng(shots[0]);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    // Red, green and blue sit in the top row only, so swapped rows or colour channels would show.
    EXPECT_EQ(back.rgb, front.image.rgb);
    EXPECT_TRUE(log.Contains("picPath:" + shots[0].string()));
    // The log names the size of the PNG, never its bytes.
    EXPECT_TRUE(log.Contains("imagebytes:" + std::to_string(fs::file_size(shots[0]))));
}

TEST_F(CapScreenTest, WithAPicturesFolderTheShotLandsInItsQuorvelFolder) {
    const fs::path pictures = home_ / "Bilder";
    fs::create_directories(home_ / "config");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // key is pressed. The component has already started by then, so the folder has to be looked up
    // later than that.
    std::ofstream(home_ / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    Steps(15);
    PressC();
    const auto shots = Shots(pictures / "Quorvel");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(log.Contains("picPath:" + shots[0].string()));
    EXPECT_EQ(DecodePng(shots[0]).rgb, front.image.rgb);
    EXPECT_TRUE(Shots(DataFolder()).empty());
}

TEST_F(CapScreenTest, PressesWithinADebounceOfTheLastCountedOneAreIgnored) {
    PressC();  // 0.033 s after the start: too soon
    EXPECT_EQ(log.Count("picPath:"), 0);
    // Twelve frames and the press itself make 15 since the start, 0.25 s, and this press counts.
    Steps(12);
    PressC();
    Steps(5);
    PressC();  // 0.1 s after the counted press
    EXPECT_EQ(log.Count("picPath:"), 1);
    EXPECT_EQ(Shots(DataFolder()).size(), 1u);
    // The next press comes 17 frames (0.28 s) after the counted one but only 11 (0.18 s) after the
    // ignored one.
    Steps(10);
    PressC();
    EXPECT_EQ(log.Count("picPath:"), 2);
}

TEST_F(CapScreenTest, AFailedSaveLogsOneLineAndLeavesTheKeyWorking) {
    // A plain file at the folder's path makes it impossible to create the folder or write into it.
    std::ofstream(DataFolder()) << "a file where the folder goes";
    Steps(15);
    PressC();
    EXPECT_FALSE(cap->isCapturing);
    EXPECT_EQ(log.Count("Screenshot not saved: "), 1);

    // With the path free again, the second failure can only come from the front end having no
    // picture.
    fs::remove(DataFolder());
    front.presented = false;
    Steps(15);
    PressC();
    EXPECT_TRUE(log.Contains("Screenshot not saved: no picture has been presented"));

    front.presented = true;
    Steps(15);
    PressC();
    EXPECT_EQ(Shots(DataFolder()).size(), 1u);
    // Still two: the successful save added no failure line.
    EXPECT_EQ(log.Count("Screenshot not saved: "), 2);
}

TEST(ScreenCapture, ABottomUpReadBackWithRowPaddingBecomesTopDownAndTight) {
    // 3 x 2 read back with a 4-byte pack alignment: 9 bytes of pixels and 3 of padding a row;
    // the bottom row (black, white, grey) comes first.
    const std::vector<uint8_t> gl = {0,   0, 0, 255, 255, 255, 128, 128, 128, 9, 9, 9,
                                     255, 0, 0, 0,   255, 0,   0,   0,   255, 9, 9, 9};
    // The last argument is the length of a row in bytes with its padding: 3 pixels of 3 bytes are
    // 9, rounded up to 12. The top row therefore starts at byte 12 of the input and must come out
    // first, with none of the padding nines.
    const FrameImage image = ScreenCapture::FromBottomUp(3, 2, gl.data(), 12);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgb,
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 128, 128, 128}));
}

}  // namespace
}  // namespace qv::test
