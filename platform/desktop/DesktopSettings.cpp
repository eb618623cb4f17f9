/*
 * Maps the desktop's sound, focus and fullscreen choices onto keys of the shared preferences
 * store. Nothing is cached here, so each getter asks the store again on every call.
 */
#include "platform/desktop/DesktopSettings.h"

#include "engine/Prefs.h"

namespace qv::desktop {

float StoredDesktopSettings::MusicVolume() const {
    return Prefs::Get().GetFloat("audio.musicVolume", 0.8f);
}

float StoredDesktopSettings::EffectsVolume() const {
    return Prefs::Get().GetFloat("audio.effectsVolume", 1.0f);
}

bool StoredDesktopSettings::Muted() const {
    return Prefs::Get().GetInt("audio.muted", 0) != 0;
}

void StoredDesktopSettings::SetMuted(bool muted) {
    Prefs::Get().SetInt("audio.muted", muted ? 1 : 0);
}

bool StoredDesktopSettings::PauseOnFocusLoss() const {
    return Prefs::Get().GetInt("desktop.pauseOnFocusLoss", 1) != 0;
}

bool StoredDesktopSettings::Fullscreen() const {
    return Prefs::Get().GetInt("desktop.fullscreen", 0) != 0;
}

void StoredDesktopSettings::SetFullscreen(bool fullscreen) {
    // Flags are stored as 1 or 0 under the key their getter reads, and any nonzero number reads
    // back as true.
    Prefs::Get().SetInt("desktop.fullscreen", fullscreen ? 1 : 0);
}

}  // namespace qv::desktop
