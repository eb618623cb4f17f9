#pragma once
/// The player's settings the desktop front end applies: the volumes, the mute and fullscreen at
/// opening and whenever they change (the settings screen writes them), the mute on the M key,
/// fullscreen on F11, the focus-loss pause at every focus loss. The front end knows what
/// they mean, never where they are kept; the program hands it the store-backed ones.

namespace qv::desktop {

class DesktopSettings {
  public:
    virtual ~DesktopSettings() = default;
    virtual float MusicVolume() const = 0;    ///< 0..1
    virtual float EffectsVolume() const = 0;  ///< 0..1
    virtual bool Muted() const = 0;
    virtual void SetMuted(bool muted) = 0;
    /// Asked at every focus loss, so a change takes effect at once.
    virtual bool PauseOnFocusLoss() const = 0;
    virtual bool Fullscreen() const = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
};

/// The settings in the preferences store: "audio.musicVolume" (float, 0.8 when unset),
/// "audio.effectsVolume" (float, 1), "audio.muted" (int 0/1, 0), "desktop.pauseOnFocusLoss"
/// (int 0/1, 1), "desktop.fullscreen" (int 0/1, 0). Read when asked; the store must stay open
/// while the front end runs.
class StoredDesktopSettings final : public DesktopSettings {
  public:
    float MusicVolume() const override;
    float EffectsVolume() const override;
    bool Muted() const override;
    void SetMuted(bool muted) override;
    bool PauseOnFocusLoss() const override;
    bool Fullscreen() const override;
    void SetFullscreen(bool fullscreen) override;
};

}  // namespace qv::desktop
