#pragma once
/// Templates: a stored object tree (a resource "Knight" or one kept in a scene file) that can be
/// instantiated any number of times. The instance keeps its root's name.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace qv {

class SceneObject;

class Template {
  public:
    virtual ~Template() = default;
    virtual const std::string& Name() const = 0;
    /// Creates the tree at a world position and rotation (under `parent` when given). Every
    /// object exists before the first created hook runs. Throws qv::Error on bad data.
    virtual SceneObject* Instantiate(Vec3 position, Quat rotation, SceneObject* parent = nullptr) const = 0;
};
using TemplateRef = std::shared_ptr<const Template>;

/// The template resource at `path`, from the engine's level loader (which caches it); throws
/// qv::Error when missing or when no level loader is installed.
TemplateRef LoadTemplate(const std::string& path);
/// Instantiates; an unset template is an error.
SceneObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation = Quat::Identity());

}  // namespace qv
