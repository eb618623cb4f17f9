#pragma once
/// A recording's say in the run that replays it (its seed, frame rate, first scene, language and
/// length) beside the command line's, and the verdict of `--replay-check`.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "replay/Recording.h"

namespace qv {

/// What the command line chose of what a recording also says, and whether it said so.
struct RunChoices {
    std::string input;                     ///< the recording's file
    bool check = false;                    ///< `--replay-check`
    long long seed = -1;                   ///< `--seed`; -1: not given
    std::optional<uint64_t> recordedSeed;  ///< the recording's, when `--seed` is not given
    double fps = 60;
    bool fpsGiven = false;
    std::string scene;
    bool sceneGiven = false;
    std::string language;  ///< `--language` as given ("" when not)
    std::string locale;    ///< the locale it stands for
    long long frames = 0;  ///< `--frames`; 0: not given
    double seconds = 0;    ///< `--seconds`; 0: not given
};

/// Takes the recording's values where the command line is silent. What the command line says
/// instead wins, with a warning line on `err` (the replay is then another run), except for a
/// check, which it would fail. Returns the error line when the replay cannot go ahead, else "".
std::string TakeRecordedRun(RunChoices& c, const Recording& rec, std::ostream& err);

/// The check's verdict as one line; whether it passed. `planned` is the run's length in frames,
/// `frames` how many it had.
bool ReplayVerdict(const RunChoices& c, const Recording& rec, const Replayer& replay, long long planned,
                   long long frames, std::string& line);

}  // namespace qv
