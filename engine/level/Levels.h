#pragma once
/// Levels from the asset roots: `build.json` lists the scenes in build order
/// ({"scenes": ["opening", ...]}, index 0 first), each scene is `scenes/NAME.json`.
///
///   qv::InstallLevelModule();                       // once, after Resources::SetRoots
///   qv::Engine::Get().LoadNow({-1, "example"});     // or RequestLoad(1) during a frame
///   qv::LoadTemplate("Knight")->Instantiate(pos, rot);
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/JsonDocument.h"

namespace qv {

/// The engine's LevelLoader for JSON scenes. The build list and each scene file are read and
/// parsed once per loader: a level that loads again (a respawn in an earlier level) only builds.
class JsonLevelLoader final : public LevelLoader {
  public:
    /// Known scene (by build index or name), readable and valid JSON; throws Error otherwise.
    LevelInfo Resolve(const LevelRequest& request) override;
    /// Builds every object of the scene (the engine holds the creation batch open).
    void Create(const LevelInfo& level) override;
    /// The template resource by path, parsed once (TemplateStore).
    TemplateRef LoadTemplate(const std::string& path) override;

  private:
    struct Scene {
        std::string file;
        std::shared_ptr<const JsonDocument> doc;
    };
    const Scene& Read(const std::string& name);

    std::vector<std::string> buildList_;
    bool haveBuildList_ = false;
    std::map<std::string, Scene, std::less<>> scenes_;
};

/// The build list of the first asset root that has `build.json`. Throws LoadError when it is
/// missing or broken (a scene name must be a plain file name).
std::vector<std::string> ReadBuildList();
/// The first asset root's file `scenes/NAME.json` that exists; throws Error when none does.
std::filesystem::path LocateScene(const std::string& name);

/// Installs the JSON level loader on the engine, which also loads the template resources, and
/// forgets cached templates. Call again after changing the asset roots.
void InstallLevelModule();

}  // namespace qv
