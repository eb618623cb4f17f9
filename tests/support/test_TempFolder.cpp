// The test's temporary folder: named after the running case, written and read, removed at scope
// end unless asked to keep it.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace qv::test {
namespace {
namespace fs = std::filesystem;

TEST(TempFolder, IsAFreshFolderNamedAfterTheCaseAndGoesAtScopeEnd) {
    fs::path kept;
    {
        const TempFolder folder;
        kept = folder.Path();
        EXPECT_EQ(kept.parent_path(), fs::temp_directory_path());
        // rfind with position 0 matches at the start or nowhere, so this is a prefix test; what
        // follows the last dash is left open.
        EXPECT_EQ(kept.filename().string().rfind(
                      "quorvel-TempFolder-IsAFreshFolderNamedAfterTheCaseAndGoesAtScopeEnd-", 0),
                  0u)
            << kept;
        ASSERT_TRUE(fs::is_directory(kept));
        EXPECT_TRUE(fs::is_empty(kept));
        const TempFolder second;
        EXPECT_NE(second.Path(), kept) << "two folders in one case are apart";

        // The length of 4 is explicit because a plain literal would end at the zero byte. The
        // folders "deep/er" do not exist yet, so Write has to make them.
        const fs::path file = folder.Write("deep/er/bytes.bin", std::string("a\0b\n", 4));
        EXPECT_EQ(file, folder / "deep/er/bytes.bin");
        EXPECT_EQ(TempFolder::Read(file), std::string("a\0b\n", 4));
        // A missing file reads as empty, so Read alone cannot tell the two apart.
        EXPECT_EQ(TempFolder::Read(folder / "missing"), "");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, ALabelWithSlashesStaysOnePathComponent) {
    // An unreplaced slash would make "level" a folder of its own, and the parent would no longer
    // be the temporary directory.
    const TempFolder folder("level/9 run");
    EXPECT_EQ(folder.Path().parent_path(), fs::temp_directory_path());
    EXPECT_NE(folder.Path().filename().string().find("-level_9_run-"), std::string::npos) << folder.Path();
}

TEST(TempFolder, TheEnvironmentCanKeepIt) {
    ::setenv("QUORVEL_KEEP_TEMP", "1", 1);
    fs::path kept;
    {
        // The variable stays set from construction through destruction.
        const TempFolder folder;
        kept = folder.Path();
        folder.Write("note.txt", "kept");
    }
    ::unsetenv("QUORVEL_KEEP_TEMP");
    EXPECT_EQ(TempFolder::Read(kept / "note.txt"), "kept");
    // Nothing else removes a kept folder, so the test does.
    fs::remove_all(kept);
}

}  // namespace
}  // namespace qv::test
