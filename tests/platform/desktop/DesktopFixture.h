#pragma once
// The game's assets and classes in a fresh engine with an in-memory preferences store, for
// tests that run the shipped scenes through the desktop's parts.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "app/Registration.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "platform/SystemLanguage.h"

namespace qv::test {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::SetRoots({std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets", QUORVEL_BUILD_ASSETS});
        Prefs::OpenMemory();
        Engine::Reset();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(1.0 / 60));
        RegisterAllClasses(ClassRegistry::Get());
        InstallLevelModule();
    }
    void TearDown() override { Engine::Get().Shutdown(); }

    /// True when SDL can open a window here (under xvfb-run or on a desktop).
    static bool HaveDisplay() {
        const char* d = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        return (d && *d) || (w && *w);
    }
};

}  // namespace qv::test
