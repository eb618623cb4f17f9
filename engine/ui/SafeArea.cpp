#include "engine/ui/SafeArea.h"

#include <algorithm>

namespace qv {
namespace {
// Never freed: a component may outlive the statics when a process ends with its engine alive.
std::vector<const SafeArea*>& Live() {
    static auto* list = new std::vector<const SafeArea*>;
    return *list;
}
}  // namespace

SafeArea::SafeArea() {
    Live().push_back(this);
}

SafeArea::~SafeArea() {
    auto& list = Live();
    list.erase(std::find(list.begin(), list.end(), this));
}

const SafeArea* SafeArea::On(const SceneObject& object) {
    for (const SafeArea* a : Live()) {
        if (&a->Owner() == &object && !a->IsDestroyed() && a->Enabled()) return a;
    }
    return nullptr;
}

void SafeArea::Describe(ClassInfo<SafeArea>& c) {
    c.Field("anchor", &SafeArea::anchor);
}

}  // namespace qv
