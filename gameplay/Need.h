#pragma once
/// Lookups that end the current hook when they fail. A missing player, body or behaviour is a
/// fault of the level data: the engine logs the error with the class, the hook and the object,
/// and the frame goes on, instead of a null being used later.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Error.h"
#include "engine/SceneObject.h"

namespace gameplay {

/// The first component T of `o`; otherwise throws "no T on 'NAME'".
template <class T>
T& Need(const qv::SceneObject& o) {
    if (T* t = o.GetComponent<T>()) return *t;
    const qv::ClassDesc* d = qv::ClassRegistry::Of<T>();
    throw qv::Error("no " + (d ? d->name : std::string("such component")) + " on '" + o.Name() + "'");
}

/// The parent of `o`; otherwise throws.
inline qv::SceneObject& NeedParent(const qv::SceneObject& o) {
    if (qv::SceneObject* p = o.Parent()) return *p;
    throw qv::Error("'" + o.Name() + "' has no parent");
}

}  // namespace gameplay
