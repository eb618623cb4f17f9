/*
 * Finds scenes in the asset roots and builds them for the engine. Resolve turns a request into a
 * build index and name and already reads the scene, so a missing or malformed file fails before
 * Create makes any object. Create then takes the parsed document from the loader's cache and hands
 * it to a SceneBuilder. The cached build list and scenes live as long as the loader, so
 * InstallLevelModule starts afresh by installing a new one.
 */
#include "engine/level/Levels.h"

#include "engine/Resources.h"
#include "engine/level/JsonTemplate.h"
#include "engine/level/LoadError.h"
#include "engine/level/SceneBuilder.h"

namespace qv {
namespace {
// Keeps a name to a single path component, because LocateScene appends it to a folder: "opening"
// passes, while "", "..", "a/b" and "a\b" do not. A NUL is refused since system calls would end
// the name there.
bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

std::vector<std::string> ReadBuildList() {
    // The first root with a build.json decides alone: lists are not merged, and a broken one
    // throws instead of falling through to the next root.
    for (const auto& root : Resources::Roots()) {
        const auto file = root / "build.json";
        if (!std::filesystem::is_regular_file(file)) continue;
        Resources::RefuseOutsideRoots(file, file.string());
        // Owns the document that `doc`, `list` and the member keys point into. The names are
        // copied out, so the returned list does not depend on it.
        const std::shared_ptr<const JsonDocument> held = ReadJsonFile(file, "a build list");
        const JsonValue& doc = held->Root();
        const std::string f = file.string();
        const JsonValue* list = doc.Find("scenes");
        if (!list || !list->IsArray()) {
            ThrowLoadError(f, "", "the build list holds {\"scenes\": [\"opening\", ...]}");
        }
        for (const JsonMember& m : doc.Members()) {
            if (m.key != "scenes")
                ThrowLoadError(f, std::string(m.key), "unknown key (the build list holds \"scenes\")");
        }
        std::vector<std::string> names;
        const JsonValue& scenes = *list;
        for (size_t i = 0; i < scenes.Size(); ++i) {
            const std::string where = "scenes[" + std::to_string(i) + "]";
            if (!scenes[i].IsText()) ThrowLoadError(f, where, "expected a scene name");
            std::string name(scenes[i].Text());
            if (!PlainName(name))
                ThrowLoadError(f, where, "a scene name is a plain file name, got \"" + name + "\"");
            names.push_back(std::move(name));
        }
        return names;
    }
    throw Error("No build list: build.json is in none of the asset folders");
}

std::filesystem::path LocateScene(const std::string& name) {
    if (!PlainName(name)) throw Error("Scene not found: \"" + name + "\" is not a scene name");
    for (const auto& root : Resources::Roots()) {
        const auto file = root / "scenes" / (name + ".json");
        if (!std::filesystem::is_regular_file(file)) continue;
        Resources::RefuseOutsideRoots(file, "scenes/" + name + ".json");
        return file;
    }
    throw Error("Scene not found: " + name + " (no scenes/" + name + ".json in the asset folders)");
}

const JsonLevelLoader::Scene& JsonLevelLoader::Read(const std::string& name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    const auto file = LocateScene(name);
    Scene scene{file.string(), ReadJsonFile(file, "a scene file")};
    // Stored only after a successful read, so a failed scene is tried again next time. Map
    // elements do not move when others are added, which keeps the returned reference valid.
    return scenes_.emplace(name, std::move(scene)).first->second;
}

LevelInfo JsonLevelLoader::Resolve(const LevelRequest& request) {
    if (!haveBuildList_) {
        buildList_ = ReadBuildList();
        // Set after the read, so a throw leaves it false and the next request tries again. A
        // separate flag is needed because an empty list is valid too.
        haveBuildList_ = true;
    }
    const std::vector<std::string>& list = buildList_;
    LevelInfo info;
    // An index of 0 or more wins over the name. With three scenes, 2 is the last valid index and 3
    // throws.
    if (request.index >= 0) {
        if (static_cast<size_t>(request.index) >= list.size()) {
            throw Error("No scene has build index " + std::to_string(request.index) +
                        " (the build list has " + std::to_string(list.size()) + ")");
        }
        info = {request.index, list[static_cast<size_t>(request.index)]};
    } else {
        // Relies on a new LevelInfo having a negative index: that keeps the search going, and the
        // first match ends it.
        for (size_t i = 0; i < list.size() && info.index < 0; ++i) {
            if (list[i] == request.name) info = {static_cast<int>(i), list[i]};
        }
        if (info.index < 0) throw Error("Scene \"" + request.name + "\" is not in the build list");
    }
    // The result is dropped on purpose: the call raises read errors now and leaves the scene
    // cached for Create.
    Read(info.name);
    return info;
}

void JsonLevelLoader::Create(const LevelInfo& level) {
    const Scene& scene = Read(level.name);
    const std::shared_ptr<const JsonDocument> doc = scene.doc;  // held for the whole build
    SceneBuilder builder;
    try {
        builder.BuildScene(doc->Root(), scene.file);
        builder.Fill();
    } catch (...) {
        // Covers a failure in either step; the original exception then goes on to the caller.
        builder.Discard();
        throw;
    }
}

TemplateRef JsonLevelLoader::LoadTemplate(const std::string& path) {
    return TemplateStore::Get().Load(path);
}

void InstallLevelModule() {
    TemplateStore::Get().Clear();
    Engine::Get().SetLevelLoader(std::make_shared<JsonLevelLoader>());
}

}  // namespace qv
