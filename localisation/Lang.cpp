/*
 * Fills a label with localised text at start; Lookup is the shared route to the store, so the
 * other label behaviours raise the same error when no table is loaded.
 */
#include "localisation/Lang.h"

#include "engine/Error.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "localisation/GTXTStorageLoc.h"

std::string Lang::Lookup(const std::string& id) {
    const GTXTStorageLoc* store = GTXTStorageLoc::Instance;
    if (!store) throw qv::Error("No localised string table is loaded (looking up \"" + id + "\")");
    return store->Get(id, FormatArgs{});
}

void Lang::Start() {
    qv::Text& label = Owner().Require<qv::Text>();
    label.text = Lookup(locID);
}

void Lang::Describe(qv::ClassInfo<Lang>& c) {
    c.Field("locID", &Lang::locID);
}
