#pragma once
// Tests of the dialogs, sharing and screenshots: every library up to the menu registered, frames
// of 1/60 s, and a data folder of the test's own in a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "platform/DataFolder.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Classes.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TempFolder.h"

namespace qv::test {

class DialogTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetProcessStateUpTo<Classes::Menu>();
        SetFrame(1.0 / 60);
        RegisterClassesUpTo<Classes::Menu>();
        SetPersistentDataFolder(DataFolder());
    }
    void TearDown() override {
        EngineTest::TearDown();
        SetPersistentDataFolder({});
    }
    /// The game's persistent data folder in this test.
    std::filesystem::path DataFolder() const { return home_ / "quorvel"; }

    TempFolder folder_;
    std::filesystem::path home_ = folder_.Path();
};

}  // namespace qv::test
