#pragma once
/// HudStatus: the in-game HUD's small status lines, kept up to date every frame: which level of the run
/// this is ("hud_level", the number from the level's name "levelN" and `levelCount`) and the
/// deaths so far ("hud_deaths", the stored "deaths"), in the player's language.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Graphics.h"

class HudStatus : public qv::Behaviour {
  public:
    qv::Ref<qv::Text> levelLabel;   ///< "Level 3 of 10"; empty outside a level named "levelN"
    qv::Ref<qv::Text> deathsLabel;  ///< "Deaths: 1"
    int levelCount = 10;            ///< levels in a run

    /// The N of a level named "levelN" (N from 1), or 0 for any other name.
    static int LevelNumber(const std::string& levelName);

    void Update() override;

  private:
    struct Shown {
        int level = -1, levelCount = -1, deaths = -1;
        const void* table = nullptr;
        int language = -1;
        const void* levelLabel = nullptr;
        const void* deathsLabel = nullptr;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;

  public:
    static void Describe(qv::ClassInfo<HudStatus>& c);
};
