/*
 * Checks a game's assets by building them for real and throwing the result away. CheckAssets reads
 * the build list, then sends the scenes and after them the templates through CheckBuild, which
 * builds and fills the objects, runs CheckWiring and the file rules, discards the tree and repeats
 * the build for inline templates. Templates loaded on the way stay listed in TemplateStore, and
 * the closing rounds build those not yet covered. Faults and caught exceptions alike become lines
 * in one shared Problems, so a broken file does not stop the others.
 */
#include "engine/level/AssetChecker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/level/CheckRules.h"
#include "engine/level/Levels.h"
#include "engine/level/LoadError.h"
#include "engine/level/SceneBuilder.h"

namespace qv {
namespace {
namespace fs = std::filesystem;

// Holds references into the report, which must outlive it. Both lists share one set of seen lines,
// so a text is kept once over both.
class Problems {
  public:
    explicit Problems(CheckReport& report) : out_(report.problems), warnings_(report.warnings) {}
    // A template placed in several scenes reports the same fault once.
    void Add(const std::string& line) {
        if (seen_.insert(line).second) out_.push_back(line);
    }
    void Warn(const std::string& line) {
        if (seen_.insert(line).second) warnings_.push_back(line);
    }

  private:
    std::vector<std::string>& out_;
    std::vector<std::string>& warnings_;
    std::set<std::string> seen_;
};

std::string Behaviours(const SceneObject& o) {
    std::string names;
    for (const auto& c : o.Components()) {
        if (!c->Class() || !c->Class()->isBehaviour) continue;
        names += (names.empty() ? "" : ", ") + c->Class()->name;
    }
    return names.empty() ? "no behaviours" : names;
}

/// Why `w` cannot be called, or "" when it can.
std::string WiringFault(const Wiring& w) {
    if (w.component) {
        // A direct component target accepts a method of its class whether or not that class is a
        // behaviour; the object search below looks at behaviours only.
        if (w.component->Class() && w.component->Class()->FindMethod(w.method)) return "";
        return "\"" + w.method + "\" is not a method of " + std::string(w.component->ClassName()) + " on \"" +
               w.component->Owner().Name() + "\"";
    }
    if (!w.object) return "\"" + w.method + "\" has no target";
    for (const auto& c : w.object->Components()) {
        if (c->Class() && c->Class()->isBehaviour && c->Class()->FindMethod(w.method)) return "";
    }
    return "no behaviour of \"" + w.object->Name() + "\" has a method \"" + w.method + "\" (" +
           Behaviours(*w.object) + ")";
}

void CheckWiring(const SceneBuilder& builder, Problems& problems) {
    // The last data entry of a component is where its final values came from (an override).
    std::map<const Component*, const PendingFill*> last;
    // The map sorts by address, which can differ between runs, so this list keeps first-seen order
    // for stable output. Fills for A, B and A again give the order A, B, with A's entry pointing
    // at its second fill.
    std::vector<const PendingFill*> order;
    for (const PendingFill& p : builder.Components()) {
        auto [it, fresh] = last.try_emplace(p.component, &p);
        if (fresh)
            order.push_back(&p);
        else
            it->second = &p;
    }
    std::vector<Wiring> wiring;
    std::vector<FieldFault> faults;
    for (const PendingFill* first : order) {
        const PendingFill& p = *last[first->component];
        const ClassDesc* desc = p.component->Class();
        if (!desc) continue;
        wiring.clear();
        desc->CollectWiring(*p.component, wiring);
        for (const Wiring& w : wiring) {
            const std::string fault = WiringFault(w);
            if (!fault.empty())
                problems.Add(*p.file + ": " + JoinPath(p.place->Text(), w.field) + ": " + fault);
        }
        faults.clear();
        desc->CollectFieldFaults(*p.component, faults);
        for (const FieldFault& f : faults) {
            const std::string where = *p.file + ": " + JoinPath(p.place->Text(), f.field) + ": ";
            if (f.warning)
                problems.Warn(where + "warning: " + f.cause);
            else
                problems.Add(where + f.cause);
        }
    }
}

/// Which file a build is, for the check rules of the game libraries.
struct FileInfo {
    std::string file;
    bool scene = false;
    // Position in the build list, or -1 for a template or an unlisted scene.
    int buildIndex = -1;
    const std::vector<std::string>* buildList = nullptr;
};

void RunRules(const FileInfo& info, const SceneBuilder& builder, Problems& problems) {
    static const std::vector<std::string> none;
    CheckProblems found;
    RunCheckRules(
        {info.file, info.scene, info.buildIndex, info.buildList ? *info.buildList : none, builder.Roots()},
        found);
    for (const std::string& line : found) problems.Add(line);
}

/// Builds with `build`, checks, then checks the inline templates met, all without hooks.
template <class Build>
void CheckBuild(Build&& build, const FileInfo& info, Problems& problems) {
    std::vector<std::shared_ptr<const JsonTemplate>> work;
    {
        // Opened before the builder and closed after Discard, so the objects are gone by the time
        // the batch ends.
        Engine::CreationBatch batch(Engine::Get());
        SceneBuilder builder;
        try {
            build(builder);
            builder.Fill();
            CheckWiring(builder, problems);
            RunRules(info, builder, problems);
            // Shared pointers keep the inline templates alive after this builder is gone. They are
            // taken only when the steps before have succeeded.
            work = builder.InlineTemplates();
        } catch (const std::exception& e) {
            problems.Add(e.what());
        }
        // Also reached after a caught exception, so a half-built tree is removed too.
        builder.Discard();
    }
    // The list grows while it is walked, as a template may hold further ones, hence the index and
    // the copied pointer: push_back can move the elements. The cap bounds the work if templates
    // keep yielding more.
    for (size_t i = 0; i < work.size() && i < 10000; ++i) {
        const auto t = work[i];
        Engine::CreationBatch batch(Engine::Get());
        SceneBuilder builder;
        try {
            builder.BuildTemplate(t->Data(), nullptr);
            builder.Fill();
            CheckWiring(builder, problems);
            for (const auto& more : builder.InlineTemplates()) work.push_back(more);
        } catch (const std::exception& e) {
            problems.Add(e.what());
        }
        builder.Discard();
    }
}

// A file with components, children or a template counts at once; otherwise every key must be an
// object key. {"name": "Rock", "tag": "Prop"} passes, while {"name": "step", "length": 0.4} fails
// on length. An empty object passes.
bool LooksLikeTemplate(const JsonValue& j) {
    if (!j.IsObject()) return false;
    if (j.Contains("components") || j.Contains("children") || j.Contains("template")) return true;
    static const std::set<std::string, std::less<>> objectKeys = {"id",       "name",     "tag",  "active",
                                                                  "position", "rotation", "scale"};
    for (const JsonMember& m : j.Members()) {
        if (!objectKeys.count(m.key)) return false;
    }
    return true;
}

std::vector<fs::path> JsonFiles(const fs::path& dir, bool recursive) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    auto add = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    };
    if (recursive) {
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
    } else {
        for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
    }
    // Directory iteration has no set order, and sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

CheckReport CheckAssets() {
    CheckReport report;
    Problems problems(report);
    if (Resources::Roots().empty()) {
        problems.Add("No assets folder is set");
        return report;
    }
    const fs::path root = Resources::Roots().front();
    std::vector<std::string> buildList;
    try {
        // If this throws, the list stays empty and the scenes are still checked, with build index
        // -1.
        buildList = ReadBuildList();
        for (const std::string& name : buildList) {
            if (!fs::is_regular_file(root / "scenes" / (name + ".json"))) {
                problems.Add((root / "build.json").string() + ": the scene \"" + name +
                             "\" has no file scenes/" + name + ".json");
            }
        }
    } catch (const std::exception& e) {
        problems.Add(e.what());
    }
    for (const fs::path& file : JsonFiles(root / "scenes", false)) {
        ++report.scenes;
        std::shared_ptr<const JsonDocument> doc;  // outlives the builder's second pass
        FileInfo info{file.string(), true, -1, &buildList};
        const auto listed = std::find(buildList.begin(), buildList.end(), file.stem().string());
        // With a build list of Menu and Arena, scenes/Arena.json gets index 1.
        if (listed != buildList.end()) info.buildIndex = static_cast<int>(listed - buildList.begin());
        CheckBuild(
            [&](SceneBuilder& b) {
                // Refused inside the build callback so that CheckBuild catches the error and
                // reports it.
                Resources::RefuseOutsideRoots(file, file.string());
                doc = ReadJsonFile(file, "a scene file");
                b.BuildScene(doc->Root(), file.string());
            },
            info, problems);
    }
    // Other asset kinds keep JSON under resources/ too (animation clips): a file is taken for a
    // template when it holds an object tree, or when some scene or template uses it as one.
    const fs::path resources = root / "resources";
    std::set<std::string> checked;
    auto checkTemplate = [&](const std::string& path) {
        // Both searches below come through here, so a template found by each is counted and built
        // once.
        if (!checked.insert(path).second) return;
        ++report.templates;
        std::shared_ptr<const JsonTemplate> t;
        CheckBuild(
            [&](SceneBuilder& b) {
                t = TemplateStore::Get().Load(path);
                b.BuildTemplate(t->Data(), nullptr);
            },
            FileInfo{(resources / (path + ".json")).string(), false, -1, &buildList}, problems);
    };
    for (const fs::path& file : JsonFiles(resources, true)) {
        fs::path rel = file.lexically_relative(resources);
        // Turns the file into its resource path: resources/props/rock.json becomes props/rock, the
        // form that the store loads and that the checked set compares.
        rel.replace_extension();
        try {
            Resources::RefuseOutsideRoots(file, file.string());
            if (LooksLikeTemplate(ReadJsonFile(file)->Root())) checkTemplate(rel.generic_string());
        } catch (const std::exception& e) {
            problems.Add(e.what());
        }
    }
    // Templates met only through fields ("prefab": "Knight") were loaded, never built: build them.
    for (size_t round = 0; round < 100; ++round) {
        // Building one template can load others, so rounds go on until one adds nothing. If only
        // Knight loads Sword, one round may build Knight, the next Sword, and the last finds the
        // count unchanged.
        const size_t before = checked.size();
        for (const std::string& path : TemplateStore::Get().Paths()) checkTemplate(path);
        if (checked.size() == before) break;
    }
    return report;
}

}  // namespace qv
