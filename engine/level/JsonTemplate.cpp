/*
 * Parses template files into a shared cache and builds object trees from them. TemplateStore::Load
 * supplies the JSON, and Instantiate takes it through SceneBuilder's two passes, BuildTemplate and
 * then Fill.
 */
#include "engine/level/JsonTemplate.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/level/LoadError.h"
#include "engine/level/SceneBuilder.h"

namespace qv {

SceneObject* JsonTemplate::Instantiate(Vec3 position, Quat rotation, SceneObject* parent) const {
    Engine::CreationBatch batch(Engine::Get());
    SceneBuilder builder;
    SceneObject* root = nullptr;
    try {
        root = builder.BuildTemplate(data_, parent);
        builder.Fill();
    } catch (...) {
        // Removes the half-built tree while the batch is still open.
        builder.Discard();
        throw;
    }
    // Set after both passes, so the caller's values win over those the JSON gives the root.
    root->SetPosition(position);
    root->SetRotation(rotation);
    return root;
}

TemplateStore& TemplateStore::Get() {
    static TemplateStore store;
    return store;
}

std::shared_ptr<const JsonTemplate> TemplateStore::Load(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    const std::filesystem::path file = Resources::Locate(path, ".json");
    auto json = std::make_shared<nlohmann::json>(ReadJsonFile(file, "a template file"));
    if (!json->is_object())
        ThrowLoadError(file.string(), "", "a template file holds one object {\"name\": ...}");
    TemplateData data;
    const auto name = json->find("name");
    data.name = name != json->end() && name->is_string() ? name->get<std::string>() : file.stem().string();
    data.file = file.string();
    data.object = std::move(json);
    auto t = std::make_shared<const JsonTemplate>(std::move(data));
    // Reached only on success, so a file that failed is read again at the next Load.
    cache_.emplace(path, t);
    return t;
}

}  // namespace qv
