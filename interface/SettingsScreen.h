#pragma once
/// SettingsScreen: the player's settings, reached from the main menu and from the pause screen:
/// music and effects volume, mute, fullscreen, language (system, English, 简体中文, 繁體中文,
/// applied at once), pause on focus loss, and a reset of the run's progress behind a
/// confirmation. Everything lives in the preferences store (keys below), where the desktop
/// front end reads it every frame; each row's label shows its value in the player's language.
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"
#include "interface/UiElement.h"

class SettingsScreen : public qv::Behaviour {
  public:
    static constexpr const char* kMusicKey = "audio.musicVolume";         ///< float 0..1, 0.8
    static constexpr const char* kEffectsKey = "audio.effectsVolume";     ///< float 0..1, 1
    static constexpr const char* kMutedKey = "audio.muted";               ///< int 0/1, 0
    static constexpr const char* kFullscreenKey = "desktop.fullscreen";   ///< int 0/1, 0
    static constexpr const char* kFocusKey = "desktop.pauseOnFocusLoss";  ///< int 0/1, 1
    /// Text: "" (the system's), "en", "zh", "zh_tw".
    static constexpr const char* kLanguageKey = "settings.language";
    /// Steps of the volume buttons.
    static constexpr float kVolumeStep = 0.1f;

    qv::Ref<UiElement> screen;        ///< the settings screen
    qv::Ref<UiElement> resetConfirm;  ///< the reset confirmation
    qv::Ref<qv::Text> musicLabel;
    qv::Ref<qv::Text> effectsLabel;
    qv::Ref<qv::Text> muteLabel;
    qv::Ref<qv::Text> fullscreenLabel;
    qv::Ref<qv::Text> languageLabel;
    qv::Ref<qv::Text> focusPauseLabel;
    double clickableTimer = 0;
    bool clickable = false;

    void Open();
    void Close();
    void MusicDown();
    void MusicUp();
    void EffectsDown();
    void EffectsUp();
    void ToggleMute();
    void ToggleFullscreen();
    void ToggleFocusPause();
    /// System -> English -> Simplified -> Traditional Chinese -> system; applied at once.
    void NextLanguage();
    void AskReset();
    /// Clears the run (checkpoint level, deaths, its time); the profile stays.
    void ConfirmReset();
    void CancelReset();

    /// True while a settings screen is up, and in the frame one closed (so the key that closed it
    /// does not also act on the screen beneath).
    static bool IsOpen();
    /// Installs the stored language choice as the system language (nothing when it is "").
    static void ApplyStoredLanguage();

    void Update() override;
    void OnDestroy() override;

    static void Describe(qv::ClassInfo<SettingsScreen>& c);

  private:
    void RefreshLabels();
    inline static int openCount_ = 0;
    inline static uint64_t closedFrame_ = UINT64_MAX;
    bool open_ = false;
};
