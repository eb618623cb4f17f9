// Menu2D: the share buttons. Each share builds a new address from the localised title and the
// description with the best score grouped in threes.
#include "engine/Error.h"
#include "localisation/GTXTStorageLoc.h"
#include "localisation/Lang.h"
#include "menu/Menu2D.h"
#include "menu/ShareLinks.h"
#include "menu/Sys.h"
#include "platform/UrlOpener.h"
#include "services/VarnokGlobals.h"

std::string Menu2D::GetDesc(const std::string& title) {
    const GTXTStorageLoc* store = GTXTStorageLoc::Instance;
    if (!store) throw qv::Error("No localised string table is loaded (looking up \"share_desc\")");
    const std::string score = Sys::NormalizeTextScore(std::to_string(VarnokGlobals::bestScore));
    return store->Get("share_desc", FormatArgs{score, title});
}

void Menu2D::ShareFacebook() {
    const std::string title = Lang::Lookup("title");
    Sys::ShareFacebook(VarnokGlobals::fbID, VarnokGlobals::APPLE_URL, title, "Apple Store", GetDesc(title));
}

void Menu2D::ShareTwitter() {
    const std::string title = Lang::Lookup("title");
    qv::Service<qv::UrlOpener>::Get().Open(ShareLinks::Twitter(GetDesc(title), VarnokGlobals::APPLE_URL));
}

void Menu2D::ShareVk() {
    const std::string title = Lang::Lookup("title");
    Sys::ShareVk(VarnokGlobals::APPLE_URL, title, GetDesc(title));
}

void Menu2D::ShareToWeChat() {}
