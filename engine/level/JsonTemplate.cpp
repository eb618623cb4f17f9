/*
 * Instantiates stored JSON trees and loads them from resource files, once per path. Each
 * Instantiate uses a fresh SceneBuilder, and the const tree stays as it was for the next instance.
 * Callers share ownership of a cached template, so one they hold survives Clear.
 */
#include "engine/level/JsonTemplate.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/level/LoadError.h"
#include "engine/level/SceneBuilder.h"

namespace qv {

SceneObject* JsonTemplate::Instantiate(Vec3 position, Quat rotation, SceneObject* parent) const {
    // Declared before the builder and the try block, so the batch is still open when Discard runs
    // after a failure.
    Engine::CreationBatch batch(Engine::Get());
    SceneBuilder builder;
    SceneObject* root = nullptr;
    try {
        root = builder.BuildTemplate(data_, parent);
        builder.Fill();
    } catch (...) {
        builder.Discard();
        throw;
    }
    // Set after Fill, so the caller's position and rotation win over those in the root's data.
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
    const std::shared_ptr<const JsonDocument> doc = ReadJsonFile(file, "a template file");
    const JsonValue& root = doc->Root();
    if (!root.IsObject())
        ThrowLoadError(file.string(), "", "a template file holds one object {\"name\": ...}");
    TemplateData data;
    const JsonValue* name = root.Find("name");
    data.name = name && name->IsText() ? std::string(name->Text()) : file.stem().string();
    data.file = file.string();
    data.object = std::shared_ptr<const JsonValue>(doc, &root);
    auto t = std::make_shared<const JsonTemplate>(std::move(data));
    // Reached only when loading succeeded: a path that failed is not cached, and the next call
    // reads it again.
    cache_.emplace(path, t);
    return t;
}

}  // namespace qv
