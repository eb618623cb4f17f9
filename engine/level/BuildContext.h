#pragma once
/// The LoadContext of a SceneBuilder: tracks the file and JSON path being read (for errors) and
/// the id space that references resolve in.
#include <string>
#include <vector>

#include "engine/FieldTraits.h"
#include "engine/level/SceneBuilder.h"

namespace qv {

class SceneBuilder::Context final : public LoadContext {
  public:
    explicit Context(SceneBuilder& builder) : builder_(builder) {}

    /// Points the context at one place of one file.
    void At(const std::string& file, const JsonPlace& place, const IdSpace* space) {
        file_ = &file;
        place_ = &place;
        segments_.clear();
        space_ = space;
    }
    const std::string& File() const { return *file_; }
    /// The JSON path of the value being read: the place, then the segments pushed since.
    std::string Path() const;

    SceneObject* ResolveObject(const JsonValue& ref) override;
    Component* ResolveComponent(const JsonValue& ref, const char* fieldType,
                                bool (*accepts)(const Component*)) override;
    TemplateRef ResolveTemplate(const JsonValue& value) override;
    std::shared_ptr<const void> ResolveAsset(const std::string& kind, const JsonValue& value) override;
    [[noreturn]] void Fail(const std::string& cause) override;
    void PushPath(std::string_view segment, std::string_view more) override;
    void PushIndex(std::size_t index) override;
    void PopPath() override;

  private:
    /// The object of {"ref": id, ...}; `allowComponent` permits the "component" key.
    SceneObject* Lookup(const JsonValue& ref, bool allowComponent);

    SceneBuilder& builder_;
    const std::string* file_ = nullptr;
    const JsonPlace* place_ = nullptr;
    // The segments pushed under the place, kept as views and joined only for an error.
    struct Segment {
        std::string_view text, more;
        std::size_t index = JsonPlace::kNoIndex;
    };
    std::vector<Segment> segments_;
    const IdSpace* space_ = nullptr;
};

}  // namespace qv
