#pragma once
// A fresh engine with the level module installed over a temporary asset folder that each test
// fills with the files it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Resources.h"
#include "engine/level/Levels.h"
#include "tests/engine/level/LevelTestClasses.h"

namespace qv::test {

class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterTestClasses();
        Events().clear();
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvel-level-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Resources::SetRoots({dir_});
        Engine::Reset();
        InstallLevelModule();
    }
    void TearDown() override {
        Engine::Get().Shutdown();
        std::filesystem::remove_all(dir_);
    }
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
    std::filesystem::path dir_;
};

}  // namespace qv::test
