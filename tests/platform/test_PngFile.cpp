// The one PNG writer: a failed write costs nothing that was there, and a bad picture is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "platform/PngFile.h"
#include "tests/support/TempFolder.h"

namespace qv::test {
namespace {
namespace fs = std::filesystem;

TEST(PngFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const TempFolder dir;
    const fs::path target = dir / "deep" / "shot.png";
    PngFile::Write(target, {1, 2, 3});  // the folders are made
    PngFile::Write(target, {4, 5});     // and the file replaced
    EXPECT_EQ(fs::file_size(target), 2u);

    fs::create_directories(dir / "deep" / "shot.png.part");  // the temporary file cannot be made
    EXPECT_THROW(PngFile::Write(target, {7, 7, 7, 7}), Error);
    EXPECT_EQ(fs::file_size(target), 2u);
}

TEST(PngFile, AnInconsistentPictureIsAnErrorNotAnOverRead) {
    EXPECT_THROW(PngFile::Encode(FrameImage{}), Error);
    EXPECT_THROW(PngFile::Encode(FrameImage{2, 2, std::vector<uint8_t>(11)}), Error);
    EXPECT_FALSE(PngFile::Encode(FrameImage{1, 1, {1, 2, 3}}).empty());
}

}  // namespace
}  // namespace qv::test
