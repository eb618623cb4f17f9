#pragma once
/// RateGameIcon: the badge over the main menu's rate button, shown until the player has used it once.
/// It hides (deactivates its own object) when "rate_game_icon" holds 1: when started, and in the
/// first frame step of any badge of this class after the key has just been set.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"

class RateGameIcon : public qv::Behaviour {
  public:
    /// The preferences key that says the button has been used.
    static constexpr const char* kKey = "rate_game_icon";
    /// Raised when the key has just been set; the first badge of the class to step lowers it.
    inline static bool shouldUpdate = false;

    /// Deactivates the badge's object when the key holds 1; a hidden badge is never shown again.
    void check();

    void Start() override;
    void Update() override;

    static void Describe(qv::ClassInfo<RateGameIcon>& c);
};
