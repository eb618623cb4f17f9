#pragma once
/// Builds scene objects from level data in two passes: first every object and component of a
/// scene or template (ids registered as they appear), then every field, so references resolve
/// whatever their order in the file. Run it inside an Engine::CreationBatch: created hooks then
/// run only once everything exists and every field is filled.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/JsonDocument.h"
#include "engine/Ref.h"
#include "engine/level/JsonTemplate.h"
#include "engine/level/LoadWeight.h"

namespace qv {

class Component;
class SceneObject;
struct ClassDesc;

/// A place in a file's JSON, made into text ("objects[2].components[0]") only for a message: a
/// load passes thousands of places and names at most one.
struct JsonPlace {
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    const JsonPlace* parent = nullptr;
    std::string_view member;       ///< a key (the whole base path for a place without parent)
    std::size_t index = kNoIndex;  ///< "[index]" after the member, when set
    /// The path as JoinPath would join it.
    std::string Text() const;
};

/// The ids of one file's objects: the scene's own, or one template instance's.
struct IdSpace {
    struct Entry {
        SceneObject* object = nullptr;
        const JsonPlace* place = nullptr;  ///< where the id was given, for the duplicate message
    };
    std::unordered_map<long long, Entry> ids;
    bool isTemplate = false;
};

/// A component whose fields wait for the second pass, and where its data is.
struct PendingFill {
    Component* component = nullptr;
    const JsonValue* data = nullptr;  ///< the component's JSON object
    const IdSpace* space = nullptr;   ///< where its references are looked up
    const std::string* file = nullptr;
    const JsonPlace* place = nullptr;  ///< where the component object is
};

class SceneBuilder {
  public:
    /// The most objects one load (a scene, or one instantiation of a template) may create. A
    /// real level holds a few thousand; templates placing templates can ask for more than memory
    /// holds, which must be an error naming the chain, not an allocation failure.
    static constexpr size_t kMaxObjects = 1000000;
    /// Templates placing templates, as deep as that goes in one load.
    static constexpr size_t kMaxTemplateChain = 64;
    /// Objects nested in objects (across placed templates too).
    static constexpr size_t kMaxObjectDepth = 512;

    SceneBuilder();
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /// Pass 1 for a scene document {"objects": [...]} read from `file`. `doc` must outlive Fill.
    void BuildScene(const JsonValue& doc, const std::string& file);
    /// Pass 1 for one template tree (its root under `parent`, or a new root).
    SceneObject* BuildTemplate(const TemplateData& data, SceneObject* parent);
    /// Pass 2: fills every component's fields. Throws LoadError naming file and path.
    void Fill();
    /// Destroys everything built so far; used on failure, before any created hook ran.
    void Discard();

    /// The root objects built, in file order.
    const std::vector<SceneObject*>& Roots() const { return roots_; }
    /// Every component built, with the data it came from.
    const std::vector<PendingFill>& Components() const { return pending_; }
    /// Inline templates met in fields (the checker instantiates them too).
    const std::vector<std::shared_ptr<const JsonTemplate>>& InlineTemplates() const { return inline_; }
    void AddInlineTemplate(std::shared_ptr<const JsonTemplate> t) { inline_.push_back(std::move(t)); }

  private:
    class Context;
    SceneObject* BuildObject(const JsonValue& o, SceneObject* parent, IdSpace& space, const std::string& file,
                             const JsonPlace& at);
    SceneObject* PlaceTemplate(const JsonValue& o, SceneObject* parent, IdSpace& space,
                               const std::string& file, const JsonPlace& at);
    SceneObject* Expand(const TemplateData& data, SceneObject* parent);
    void ApplyOverride(const JsonValue& ov, SceneObject& root, IdSpace& space, const std::string& file,
                       const JsonPlace& at);
    void AddComponents(const JsonValue& list, SceneObject& obj, const IdSpace& space, const std::string& file,
                       const JsonPlace& at);
    /// A place kept as long as the builder (objects, components and ids keep theirs).
    const JsonPlace& Place(const JsonPlace* parent, std::string_view member,
                           std::size_t index = JsonPlace::kNoIndex);
    [[noreturn]] static void TooHeavy(const std::string& file, const std::string& path,
                                      const LoadWeight::Result& weight);
    /// "Outer > Inner > ...": the templates being expanded, for errors.
    std::string TemplateChain() const;
    void RegisterId(const JsonValue& id, SceneObject& obj, IdSpace& space, const std::string& file,
                    const JsonPlace& at);

    std::unique_ptr<Context> ctx_;
    std::deque<IdSpace> spaces_;                                  // stable addresses
    std::deque<JsonPlace> places_;                                // stable addresses
    std::deque<std::string> files_;                               // template file names, stable
    std::vector<std::shared_ptr<const JsonTemplate>> keepAlive_;  // their JSON outlives Fill
    std::vector<std::string> expanding_;                          // template cycle guard
    std::vector<std::string> chain_;                              // names of the templates expanding
    size_t objects_ = 0;                                          // created by this builder
    std::vector<SceneObject*> roots_;
    std::vector<Ref<SceneObject>> created_;  // top objects, for Discard
    int depth_ = 0;
    std::vector<PendingFill> pending_;
    std::vector<std::shared_ptr<const JsonTemplate>> inline_;
};

}  // namespace qv
