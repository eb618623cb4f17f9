/*
 * Keeps one replaceable loader function for the program; loading a template goes through it, and
 * both loading and instantiating throw when what they need is unset.
 */
#include "engine/Template.h"

#include "engine/Error.h"

namespace qv {
namespace {
std::function<TemplateRef(const std::string&)>& Loader() {
    // Built on first use, so installing a loader cannot come too early.
    static std::function<TemplateRef(const std::string&)> loader;
    return loader;
}
}  // namespace

TemplateRef LoadTemplate(const std::string& path) {
    if (!Loader()) throw Error("Cannot load template " + path + ": no template loader is installed");
    return Loader()(path);
}

void SetTemplateLoader(std::function<TemplateRef(const std::string&)> loader) {
    Loader() = std::move(loader);
}

SceneObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation) {
    if (!t) throw Error("Instantiate: the template is not set");
    return t->Instantiate(position, rotation);
}

}  // namespace qv
