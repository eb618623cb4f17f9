/*
 * Shows the player's settings and changes them by writing the preferences store directly. The
 * button handlers for the rows only write values; Update rebuilds the label texts each frame while
 * the screen is open, so a change or a new language appears without further calls. Opening and
 * closing go through ScreenProcedures, with the click gate's state held in two fields of this
 * object. A static count of open screens, kept in step by Open, Close and OnDestroy, lets IsOpen
 * answer without an instance.
 */
#include "interface/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "interface/ClickGate.h"
#include "interface/RunScore.h"
#include "interface/ScreenProcedures.h"
#include "localisation/GTXTManager.h"
#include "localisation/GTXTStorageLoc.h"
#include "platform/SystemLanguage.h"

namespace {
// NextLanguage walks this order and wraps, so the position of an entry decides what follows it.
constexpr const char* kLanguages[] = {"", "en", "zh", "zh_tw"};

// Falls back to the id itself while no text store exists, so a label still shows something.
std::string Localised(const std::string& id, FormatArgs args = {}) {
    const GTXTStorageLoc* store = GTXTStorageLoc::Instance;
    return store ? store->Get(id, args) : id;
}

std::string OnOff(bool on) {
    return Localised(on ? "setting_on" : "setting_off");
}

// Assigns only on a difference, since RefreshLabels calls this for six labels each frame; a
// missing label is skipped.
void Put(qv::Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

void StepVolume(const char* key, float def, float step) {
    qv::Prefs& prefs = qv::Prefs::Get();
    // Rounding to tenths keeps repeated steps of 0.1f from drifting: 0.8 down gives 0.7. A step up
    // from 1 gives 1.1, which the clamp brings back to 1.
    const float v = std::round((prefs.GetFloat(key, def) + step) * 10) / 10;
    prefs.SetFloat(key, std::clamp(v, 0.0f, 1.0f));
}

void Toggle(const char* key, int def) {
    qv::Prefs& prefs = qv::Prefs::Get();
    prefs.SetInt(key, prefs.GetInt(key, def) != 0 ? 0 : 1);
}

std::string LocaleOf(const std::string& language) {
    if (language == "zh") return "zh_CN";
    if (language == "zh_tw") return "zh_TW";
    return language;
}

std::string LanguageWord(const std::string& language) {
    // Each language is named in itself, so a player who cannot read the current one finds theirs.
    if (language == "en") return "English";
    if (language == "zh") return "简体中文";
    if (language == "zh_tw") return "繁體中文";
    return Localised("setting_language_system");
}

std::string Percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}
}  // namespace

void SettingsScreen::Open() {
    // Counts a screen once even if Open is called again while it is up; Close likewise takes one
    // away only if it was open.
    if (!open_) ++openCount_;
    open_ = true;
    RefreshLabels();
    ScreenProcedures::ShowScreen(screen.Get(), ClickGate{clickableTimer, clickable});
}

void SettingsScreen::Close() {
    if (open_) {
        --openCount_;
        closedFrame_ = qv::Time().frameCount;
    }
    open_ = false;
    // An inactive confirmation is left alone; an active one has to go too, or it would stay up
    // after its screen.
    if (resetConfirm && resetConfirm->Owner().ActiveSelf())
        ScreenProcedures::HideScreen(resetConfirm.Get(), ClickGate{clickableTimer, clickable});
    ScreenProcedures::HideScreen(screen.Get(), ClickGate{clickableTimer, clickable});
}

void SettingsScreen::MusicDown() {
    StepVolume(kMusicKey, 0.8f, -kVolumeStep);
}
void SettingsScreen::MusicUp() {
    StepVolume(kMusicKey, 0.8f, kVolumeStep);
}
void SettingsScreen::EffectsDown() {
    StepVolume(kEffectsKey, 1, -kVolumeStep);
}
void SettingsScreen::EffectsUp() {
    StepVolume(kEffectsKey, 1, kVolumeStep);
}
void SettingsScreen::ToggleMute() {
    Toggle(kMutedKey, 0);
}
void SettingsScreen::ToggleFullscreen() {
    Toggle(kFullscreenKey, 0);
}
void SettingsScreen::ToggleFocusPause() {
    Toggle(kFocusKey, 1);
}

void SettingsScreen::NextLanguage() {
    qv::Prefs& prefs = qv::Prefs::Get();
    const std::string now = prefs.GetString(kLanguageKey, "");
    const auto* at = std::find(std::begin(kLanguages), std::end(kLanguages), now);
    // "zh_tw" at index 3 gives (3 + 1) % 4 = 0, the first entry; a stored value that is not in the
    // table goes to index 1, "en".
    const size_t next =
        at == std::end(kLanguages) ? 1 : (at - std::begin(kLanguages) + 1) % std::size(kLanguages);
    prefs.SetString(kLanguageKey, kLanguages[next]);
    // The language service is set before Reload, so that the texts load for the new choice.
    qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>(LocaleOf(kLanguages[next]));
    GTXTManager::GetInstance().Reload();
}

void SettingsScreen::ApplyStoredLanguage() {
    const std::string language = qv::Prefs::Get().GetString(kLanguageKey, "");
    if (!language.empty()) qv::Service<qv::SystemLanguage>::Emplace<qv::ChosenLanguage>(LocaleOf(language));
}

void SettingsScreen::AskReset() {
    ScreenProcedures::ShowScreen(resetConfirm.Get(), ClickGate{clickableTimer, clickable});
}

void SettingsScreen::ConfirmReset() {
    qv::Prefs::Get().SetInt("checkpointLevel", 0);
    qv::Prefs::Get().SetInt("deaths", 0);
    RunScore::Clear();
    qv::Log("The run's progress was reset");
    CancelReset();
}

void SettingsScreen::CancelReset() {
    ScreenProcedures::HideScreen(resetConfirm.Get(), ClickGate{clickableTimer, clickable});
}

bool SettingsScreen::IsOpen() {
    // closedFrame_ starts at UINT64_MAX, which matches no real frame, so nothing counts as just
    // closed before the first Close.
    return openCount_ > 0 || closedFrame_ == qv::Time().frameCount;
}

// The defaults here have to equal those in the button handlers, such as 0.8 for music; otherwise
// the first press would step from a value other than the one shown.
void SettingsScreen::RefreshLabels() {
    const qv::Prefs& prefs = qv::Prefs::Get();
    Put(musicLabel.Get(), Localised("setting_music", FormatArgs{Percent(prefs.GetFloat(kMusicKey, 0.8f))}));
    Put(effectsLabel.Get(),
        Localised("setting_effects", FormatArgs{Percent(prefs.GetFloat(kEffectsKey, 1))}));
    // The row tells whether sound is on, not whether it is muted, so a stored 0 reads as on.
    Put(muteLabel.Get(), Localised("setting_sound", FormatArgs{OnOff(prefs.GetInt(kMutedKey, 0) == 0)}));
    Put(fullscreenLabel.Get(),
        Localised("setting_fullscreen", FormatArgs{OnOff(prefs.GetInt(kFullscreenKey, 0) != 0)}));
    Put(languageLabel.Get(),
        Localised("setting_language", FormatArgs{LanguageWord(prefs.GetString(kLanguageKey, ""))}));
    Put(focusPauseLabel.Get(),
        Localised("setting_focus_pause", FormatArgs{OnOff(prefs.GetInt(kFocusKey, 1) != 0)}));
}

void SettingsScreen::Update() {
    ClickGate{clickableTimer, clickable}.Step(0.3);
    if (open_) RefreshLabels();
}

void SettingsScreen::OnDestroy() {
    // Close has not run if open_ is still set; without this the static count would stay raised and
    // IsOpen would be true for good.
    if (open_) --openCount_;
    open_ = false;
}

void SettingsScreen::Describe(qv::ClassInfo<SettingsScreen>& c) {
    c.Field("screen", &SettingsScreen::screen);
    c.Field("resetConfirm", &SettingsScreen::resetConfirm);
    c.Field("musicLabel", &SettingsScreen::musicLabel);
    c.Field("effectsLabel", &SettingsScreen::effectsLabel);
    c.Field("muteLabel", &SettingsScreen::muteLabel);
    c.Field("fullscreenLabel", &SettingsScreen::fullscreenLabel);
    c.Field("languageLabel", &SettingsScreen::languageLabel);
    c.Field("focusPauseLabel", &SettingsScreen::focusPauseLabel);
    for (const auto& [name, method] :
         std::initializer_list<std::pair<const char*, void (SettingsScreen::*)()>>{
             {"Open", &SettingsScreen::Open},
             {"Close", &SettingsScreen::Close},
             {"MusicDown", &SettingsScreen::MusicDown},
             {"MusicUp", &SettingsScreen::MusicUp},
             {"EffectsDown", &SettingsScreen::EffectsDown},
             {"EffectsUp", &SettingsScreen::EffectsUp},
             {"ToggleMute", &SettingsScreen::ToggleMute},
             {"ToggleFullscreen", &SettingsScreen::ToggleFullscreen},
             {"ToggleFocusPause", &SettingsScreen::ToggleFocusPause},
             {"NextLanguage", &SettingsScreen::NextLanguage},
             {"AskReset", &SettingsScreen::AskReset},
             {"ConfirmReset", &SettingsScreen::ConfirmReset},
             {"CancelReset", &SettingsScreen::CancelReset}})
        c.Method(name, method);
}
