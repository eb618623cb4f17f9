/*
 * Turns a run's playing time and deaths into one score kept in the preferences. The stored seconds
 * and the live HUD's count together make the time, so RecordVictory has to run before Clear, which
 * zeroes both.
 */
#include "interface/RunScore.h"

#include <cmath>

#include "engine/Prefs.h"
#include "interface/InGameScript.h"

namespace RunScore {

int Compute(double seconds, int deaths) {
    // The 60 keeps the divisor at 60 or more; 600 seconds and 3 deaths cost 720, which scores
    // 13889.
    const double cost = std::max(0.0, seconds) + kDeathSeconds * std::max(0, deaths) + 60;
    return static_cast<int>(std::lround(1e7 / cost));
}

double PlayedSeconds() {
    const InGameScript* hud = InGameScript::Instance.Get();
    return qv::Prefs::Get().GetFloat(kSecondsKey, 0) + (hud ? hud->levelSeconds : 0);
}

void AddSeconds(double seconds) {
    if (seconds <= 0) return;
    qv::Prefs& prefs = qv::Prefs::Get();
    prefs.SetFloat(kSecondsKey, static_cast<float>(prefs.GetFloat(kSecondsKey, 0) + seconds));
}

void Clear() {
    qv::Prefs::Get().SetFloat(kSecondsKey, 0);
    if (InGameScript* hud = InGameScript::Instance.Get()) {
        hud->levelSeconds = 0;
        hud->countsTime = false;
    }
}

int RecordVictory() {
    const int score = Compute(PlayedSeconds(), qv::Prefs::Get().GetInt("deaths", 0));
    qv::Prefs::Get().SetInt(kScoreKey, score);
    return score;
}

}  // namespace RunScore
