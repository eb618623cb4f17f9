/*
 * Rebuilds three label texts each frame from the shared profile record and the keyboard's typed
 * text, passing them through the localised table and writing only those that changed.
 */
#include "menu/ProfileLabels.h"

#include "interface/Keyboard.h"
#include "localisation/GTXTStorageLoc.h"
#include "menu/Sys.h"
#include "services/VarnokGlobals.h"

namespace {
std::string Localised(const std::string& id, const FormatArgs& args) {
    const GTXTStorageLoc* store = GTXTStorageLoc::Instance;
    // With no table loaded the id itself is returned and `args` are dropped.
    return store ? store->Get(id, args) : id;
}

void Put(qv::Text* label, const std::string& text) {
    // Unset labels are skipped, and equal text is not assigned again.
    if (label && label->text != text) label->text = text;
}
}  // namespace

bool ProfileLabels::NameIsDefault() {
    return VarnokGlobals::playerName == "Player";
}

void ProfileLabels::Update() {
    const std::string& name = VarnokGlobals::playerName;
    Put(nameLabel.Get(), NameIsDefault() ? Localised("enter_name", {}) : name);
    const std::string best = Sys::NormalizeTextScore(std::to_string(VarnokGlobals::bestScore));
    Put(bestScoreLabel.Get(), Localised("best_score_line", FormatArgs{best, name}));
    // This question uses the text still being typed; playerName changes only when
    // Menu2D::ConfirmName copies it over.
    const std::string& typed = Keyboard::keyboardString;
    Put(confirmLabel.Get(),
        typed.empty() ? Localised("enter_name", {}) : Localised("name_confirm", FormatArgs{typed}));
}

void ProfileLabels::Describe(qv::ClassInfo<ProfileLabels>& c) {
    c.Field("nameLabel", &ProfileLabels::nameLabel);
    c.Field("bestScoreLabel", &ProfileLabels::bestScoreLabel);
    c.Field("confirmLabel", &ProfileLabels::confirmLabel);
}
