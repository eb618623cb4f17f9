#pragma once
/// Templates kept as level data: a resource file (`resources/Knight.json`, one object tree) or a
/// tree stored inline in a scene's field. Instantiating builds the tree inside a creation batch,
/// so every object exists before the first created hook.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/JsonDocument.h"
#include "engine/Template.h"

namespace qv {

/// The stored tree and where it came from (for error messages).
struct TemplateData {
    std::string name;                         ///< the root's name; instances keep it
    std::string file;                         ///< file that holds the tree
    std::string basePath;                     ///< JSON path of the tree inside that file ("" for a resource)
    std::shared_ptr<const JsonValue> object;  ///< the root object (its document held with it)
};

class JsonTemplate final : public Template {
  public:
    explicit JsonTemplate(TemplateData data) : data_(std::move(data)) {}
    const std::string& Name() const override { return data_.name; }
    SceneObject* Instantiate(Vec3 position, Quat rotation, SceneObject* parent = nullptr) const override;
    const TemplateData& Data() const { return data_; }

  private:
    TemplateData data_;
};

/// The cache of template resources: each file is parsed once per process (until Clear).
class TemplateStore {
  public:
    static TemplateStore& Get();
    /// The template at resource path `path` (`resources/<path>.json` in the first asset root
    /// that has it). Throws Error when missing, LoadError when the file is broken.
    std::shared_ptr<const JsonTemplate> Load(const std::string& path);
    /// The resource paths loaded so far, in path order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& [path, t] : cache_) out.push_back(path);
        return out;
    }
    /// Forgets every cached template (asset roots changed, tests).
    void Clear() { cache_.clear(); }

  private:
    std::map<std::string, std::shared_ptr<const JsonTemplate>, std::less<>> cache_;
};

}  // namespace qv
