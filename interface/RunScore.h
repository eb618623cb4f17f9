#pragma once
/// The score of a won run, from its playing time and its deaths. The time is the scaled time the
/// run spent in levels: each level's HUD counts it and adds it to the stored "runSeconds" when the
/// level ends (a pause, a menu visit and a quit between sessions do not count). The victory stores
/// the run's score under "runScore" for the profile to take; a better run (fewer deaths, or as
/// many and faster) always scores higher.
#include <string>

namespace RunScore {

inline const std::string kSecondsKey = "runSeconds";
inline const std::string kScoreKey = "runScore";
/// Seconds one death costs.
constexpr double kDeathSeconds = 20;

/// round(10,000,000 / (seconds + 20 x deaths + 60)): always above 0, falling with time and deaths.
int Compute(double seconds, int deaths);
/// The stored run time plus the current level's so far.
double PlayedSeconds();
/// Adds `seconds` to the stored run time.
void AddSeconds(double seconds);
/// The run is over: its stored time goes back to 0, and the current level's count with it.
void Clear();
/// At the victory: stores the score of the run as it stands (time and "deaths").
int RecordVictory();

}  // namespace RunScore
