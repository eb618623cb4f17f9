/*
 * Keeps one program-wide table from kind name to loader, which RegisterKind fills and FindKind
 * searches.
 */
#include "engine/Assets.h"

#include <map>

namespace qv {
namespace {
std::map<std::string, Assets::Loader>& Kinds() {
    // Built on first call, so registering during static initialisation works too.
    static std::map<std::string, Assets::Loader> kinds;
    return kinds;
}
}  // namespace

void Assets::RegisterKind(const std::string& kind, Loader loader) {
    Kinds()[kind] = std::move(loader);
}

const Assets::Loader* Assets::FindKind(const std::string& kind) {
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? nullptr : &it->second;
}

}  // namespace qv
