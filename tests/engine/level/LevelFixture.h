#pragma once
// A fresh engine with the level module installed over a temporary asset folder that each test
// fills with the files it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "tests/engine/level/LevelTestClasses.h"
#include "tests/support/TempFolder.h"

namespace qv::test {

class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterTestClasses();
        Events().clear();
        Resources::SetRoots({dir_});
        Engine::Reset();
        InstallLevelModule();
    }
    void TearDown() override { Engine::Get().Shutdown(); }
    /// Writes `text` to `rel` under the asset folder.
    void Write(const std::string& rel, const std::string& text) {
        const auto file = dir_ / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void Scenes(const std::string& list) { Write("build.json", "{\"scenes\": " + list + "}"); }
    Engine& E() { return Engine::Get(); }
    template <class T>
    T* Get(const std::string& name) {
        SceneObject* o = E().Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    TempFolder folder_;
    std::filesystem::path dir_ = folder_.Path();
};

}  // namespace qv::test
