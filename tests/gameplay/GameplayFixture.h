#pragma once
// A fresh engine with a simulated 0.02 s clock, an in-memory preferences store, the game's
// classes registered, and levels and templates built in code, so the run's classes can be
// driven without level files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Template.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Ui.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/EnemyDeath.h"
#include "tests/support/Classes.h"
#include "tests/support/FreshProcess.h"

namespace qv::test {

/// A template whose tree is made by a function; instances get the requested pose.
class CodeTemplate final : public Template {
  public:
    CodeTemplate(std::string name, std::function<SceneObject*()> build)
        : name_(std::move(name)), build_(std::move(build)) {}
    const std::string& Name() const override { return name_; }
    SceneObject* Instantiate(Vec3 position, Quat rotation, SceneObject* parent = nullptr) const override {
        Engine::CreationBatch batch(Engine::Get());
        SceneObject* o = build_();
        if (parent) o->SetParent(parent, false);
        o->SetPosition(position);
        o->SetRotation(rotation);
        return o;
    }

  private:
    std::string name_;
    std::function<SceneObject*()> build_;
};

/// Levels by build index, each made by a function.
class CodeLevels final : public LevelLoader {
  public:
    struct Level {
        std::string name;
        std::function<void()> build;
    };
    std::map<int, Level> levels;
    std::map<std::string, TemplateRef> templates;  ///< template resources by path
    std::vector<int> loads;                        ///< build index of every level created, in order

    LevelInfo Resolve(const LevelRequest& r) override {
        for (auto& [index, level] : levels) {
            if (index == r.index || (r.index < 0 && level.name == r.name)) return {index, level.name};
        }
        throw Error("unknown level");
    }
    void Create(const LevelInfo& info) override {
        loads.push_back(info.index);
        levels.at(info.index).build();
    }
    TemplateRef LoadTemplate(const std::string& path) override {
        auto it = templates.find(path);
        if (it == templates.end()) throw Error("Resource not found: " + path);
        return it->second;
    }
};

class GameplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        ResetProcessStateUpTo<Classes::Gameplay>();
        Engine::Get().SetClock(std::make_unique<SimulatedClock>(0.02));
        Prefs::OpenMemory();
        RegisterClassesUpTo<Classes::Gameplay>();
        levels_ = std::make_shared<CodeLevels>();
        Engine::Get().SetLevelLoader(levels_);
    }
    void TearDown() override {
        Engine::Get().Shutdown();
        Engine::Get().SetLevelLoader(nullptr);
    }

    Engine& E() { return Engine::Get(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) E().Step();
    }
    /// Steps until at least `seconds` of scaled time have passed.
    void Run(double seconds) {
        const double end = E().Time().time + seconds - 1e-9;
        while (E().Time().time < end) E().Step();
    }
    void AddTemplate(const std::string& name, std::function<SceneObject*()> build) {
        levels_->templates[name] = std::make_shared<CodeTemplate>(name, std::move(build));
    }
    void AddLevel(int index, std::string name, std::function<void()> build) {
        levels_->levels[index] = {std::move(name), std::move(build)};
    }
    void Load(int index) { E().LoadNow({index, ""}); }

    /// A knight as its template makes it: controller, animation clips, audio, an inactive sword.
    static SceneObject* MakeKnight(Vec3 at = {}) {
        Engine& e = Engine::Get();
        Engine::CreationBatch batch(e);
        SceneObject* knight = e.CreateObject("Knight");
        knight->SetPosition(at);
        knight->AddComponent<CharacterController>();
        auto* anim = knight->AddComponent<Animation>();
        for (auto [name, length, wrap] : {std::tuple{"idle", 1.0f, WrapMode::Loop},
                                          {"run", 0.5f, WrapMode::Loop},
                                          {"jump", 0.3f, WrapMode::Once},
                                          {"fall", 1.0f, WrapMode::Loop},
                                          {"attack", 0.4f, WrapMode::Once},
                                          {"ending", 1.0f, WrapMode::Clamp}}) {
            auto clip = std::make_shared<AnimationClip>();
            clip->name = name;
            clip->length = length;
            clip->wrap = wrap;
            anim->AddClip(clip);
            if (clip->name == "idle") anim->clip = clip;
        }
        knight->AddComponent<AudioSource>();
        auto* mover = knight->AddComponent<CharacterMover>();
        SceneObject* sword = e.CreateObject("Sword", knight);
        mover->enemyDeath = sword->AddComponent<EnemyDeath>();
        sword->SetActive(false);
        return knight;
    }

    std::shared_ptr<CodeLevels> levels_;
};

/// A clock that ends each frame at the next of the given real times.
class ScriptedClock final : public Clock {
  public:
    explicit ScriptedClock(std::vector<double> times) : times_(std::move(times)) {}
    double NextFrameSeconds() override {
        const double t = next_ < times_.size() ? times_[next_++] : now_ + 0.02;
        // The engine sums the deltas; pick the delta whose sum lands exactly on `t`.
        double dt = t - now_;
        while (now_ + dt < t) dt = std::nextafter(dt, 1e9);
        while (now_ + dt > t) dt = std::nextafter(dt, -1e9);
        now_ += dt;
        return dt;
    }

  private:
    std::vector<double> times_;
    size_t next_ = 0;
    double now_ = 0;
};

}  // namespace qv::test
