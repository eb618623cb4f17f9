#pragma once
// Tests of the dialogs, sharing and screenshots: every library up to the menu registered, frames
// of 1/60 s, and a data folder of the test's own in a fresh temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/ui/Ui.h"
#include "interface/InterfaceClasses.h"
#include "localisation/LocalisationClasses.h"
#include "menu/MenuClasses.h"
#include "platform/DataFolder.h"
#include "services/ServicesClasses.h"
#include "tests/engine/EngineFixture.h"

namespace qv::test {

class DialogTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetFrame(1.0 / 60);
        RegisterUiClasses(ClassRegistry::Get());
        RegisterLocalisationClasses(ClassRegistry::Get());
        RegisterServicesClasses(ClassRegistry::Get());
        RegisterInterfaceClasses(ClassRegistry::Get());
        RegisterMenuClasses(ClassRegistry::Get());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home_ =
            std::filesystem::temp_directory_path() / ("quorvel_menu_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_);
        SetPersistentDataFolder(DataFolder());
    }
    void TearDown() override {
        EngineTest::TearDown();
        SetPersistentDataFolder({});
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    /// The game's persistent data folder in this test.
    std::filesystem::path DataFolder() const { return home_ / "quorvel"; }

    std::filesystem::path home_;
};

}  // namespace qv::test
