/*
 * Passes a template path to the engine's level loader and an instantiation to the template itself,
 * with an Error when either is absent.
 */
#include "engine/Template.h"

#include "engine/Engine.h"
#include "engine/Error.h"

namespace qv {

TemplateRef LevelLoader::LoadTemplate(const std::string& path) {
    throw Error("Cannot load template " + path + ": the level loader has no templates");
}

TemplateRef LoadTemplate(const std::string& path) {
    LevelLoader* loader = Engine::Get().GetLevelLoader();
    if (!loader) throw Error("Cannot load template " + path + ": no level loader is installed");
    return loader->LoadTemplate(path);
}

SceneObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation) {
    // Checked first because calling through an empty shared_ptr is undefined.
    if (!t) throw Error("Instantiate: the template is not set");
    return t->Instantiate(position, rotation);
}

}  // namespace qv
