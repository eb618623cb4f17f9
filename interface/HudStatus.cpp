/*
 * Turns the loaded level's name and the stored death count into two localised labels. Update first
 * gathers everything the texts depend on into one Shown value and stops there if it equals the
 * last one. Otherwise it remembers the new value, and Localised and Put fill the labels.
 */
#include "interface/HudStatus.h"

#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "localisation/GTXTStorageLoc.h"

namespace {
/// The localised text `id` with whole-number arguments.
std::string Localised(const std::string& id, std::initializer_list<int> values) {
    FormatArgs args;
    for (const int v : values) args.emplace_back(std::int64_t{v});
    const GTXTStorageLoc* store = GTXTStorageLoc::Instance;
    // Without a text store the id itself becomes the text, so the label then reads "hud_level".
    return store ? store->Get(id, args) : id;
}

void Put(qv::Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}
}  // namespace

int HudStatus::LevelNumber(const std::string& levelName) {
    const std::string prefix = "level";
    // Allowing one to four characters after the prefix keeps std::stoi below within range:
    // "level12" gives 12, while "level", "level03" and "level12345" give 0.
    if (levelName.size() <= prefix.size() || levelName.size() > prefix.size() + 4 ||
        levelName.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = levelName.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return 0;
    return std::stoi(digits);
}

void HudStatus::Update() {
    const int number = LevelNumber(GetEngine().LoadedLevel().name);
    const int deaths = qv::Prefs::Get().GetInt("deaths", 0);
    // The texts are formatted again only when what they say changes (a frame's lookups of two
    // localised texts cost more than the rest of the HUD).
    const Shown now{number,
                    levelCount,
                    deaths,
                    GTXTStorageLoc::Instance,
                    static_cast<int>(GTXTStorageLoc::languageType),
                    levelLabel.Get(),
                    deathsLabel.Get()};
    // The initial Shown holds level -1, which LevelNumber never returns, so the first frame always
    // gets past this test.
    if (now == shown_) return;
    shown_ = now;
    Put(levelLabel.Get(), number > 0 ? Localised("hud_level", {number, levelCount}) : std::string());
    Put(deathsLabel.Get(), Localised("hud_deaths", {deaths}));
}

void HudStatus::Describe(qv::ClassInfo<HudStatus>& c) {
    c.Field("levelLabel", &HudStatus::levelLabel);
    c.Field("deathsLabel", &HudStatus::deathsLabel);
    c.Field("levelCount", &HudStatus::levelCount);
}
