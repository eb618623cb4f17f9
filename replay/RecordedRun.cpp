/*
 * Settles how a replay will run before it starts, and judges it once it is over. TakeRecordedRun
 * fills the choices the command line left open from the recording; where the two disagree, a check
 * stops with an error line and a plain replay goes on with a warning. ReplayVerdict then weighs
 * the first mismatch found and the number of frames that ran.
 */
#include "replay/RecordedRun.h"

#include <algorithm>
#include <cstdio>

#include "engine/OutsideText.h"
#include "replay/StateDigest.h"
#include "platform/SystemLanguage.h"

namespace qv {

std::string TakeRecordedRun(RunChoices& o, const Recording& rec, std::ostream& err) {
    const std::string file = Printable(o.input);
    if (rec.format == 0)
        return o.check ? file + " is not a recording (its first line is not \"# quorvel recording 1\")" : "";
    if (o.check && rec.states.empty()) return file + " has no recorded states to check";
    // Gives a non-empty line only for a check, and the callers return it at once; otherwise it
    // warns, and the empty result lets the next choice be compared.
    auto differs = [&](const std::string& option, const std::string& given, const std::string& recorded) {
        const std::string line = option + " " + given + " is not the recording's " + recorded;
        if (o.check) return line + ": the check would fail (leave " + option + " out)";
        err << "quorvel: " << line << ": the replay is another run\n";
        return std::string();
    };
    if (rec.seed) {
        if (o.seed < 0) {
            o.recordedSeed = rec.seed;  // a desktop seed may be above what --seed takes
        } else if (static_cast<uint64_t>(o.seed) != *rec.seed) {
            if (std::string e = differs("--seed", std::to_string(o.seed), std::to_string(*rec.seed));
                !e.empty())
                return e;
        }
    }
    if (rec.fps) {
        char given[32], recorded[32];
        // The rounded text is for the message only; the rates are compared as doubles.
        std::snprintf(given, sizeof given, "%g", o.fps);
        std::snprintf(recorded, sizeof recorded, "%g", *rec.fps);
        if (!o.fpsGiven)
            o.fps = *rec.fps;
        else if (o.fps != *rec.fps)
            if (std::string e = differs("--fps", given, recorded); !e.empty()) return e;
    }
    if (!rec.scene.empty()) {
        if (!o.sceneGiven)
            o.scene = rec.scene;
        else if (o.scene != rec.scene)
            if (std::string e = differs("--scene", Printable(o.scene), Printable(rec.scene)); !e.empty())
                return e;
    }
    if (!rec.language.empty()) {
        // A recording holds a locale, not the option's text, so the locale is what gets compared,
        // while the message shows the option as given.
        if (o.language.empty())
            Service<SystemLanguage>::Emplace<ChosenLanguage>(rec.language);
        else if (o.locale != rec.language)
            if (std::string e = differs("--language", Printable(o.language), Printable(rec.language));
                !e.empty())
                return e;
    }
    // Either length on the command line wins. LastFrame is 0 for a recording with neither an end
    // nor states, which leaves the length open.
    if (o.frames <= 0 && !(o.seconds > 0) && rec.LastFrame() > 0) o.frames = rec.LastFrame();
    if (rec.build) {
        const uint64_t here = BuildListHash();
        // No option can be left out to cure this difference, so it has its own message instead of
        // going through differs.
        if (here != *rec.build) {
            const std::string line = file + " was recorded with other levels (build list " +
                                     DigestText(*rec.build) + ", these are " + DigestText(here) + ")";
            if (o.check) return line;
            err << "quorvel: " << line << ": the replay may go another way\n";
        }
    }
    return "";
}

bool ReplayVerdict(const RunChoices& o, const Recording& rec, const Replayer& replay, long long planned,
                   long long frames, std::string& line) {
    const std::string file = Printable(o.input);
    if (const auto& m = replay.FirstMismatch()) {
        line = "quorvel: replay check: " + file + " differs at frame " + std::to_string(m->frame) +
               ": expected " + DigestText(m->expected) + ", got " + DigestText(m->actual);
        return false;
    }
    const long long recorded = rec.states.empty() ? 0 : rec.states.back().frame;
    // The shorter of the two lengths must be reached. Planned 100 with 300 recorded and a stop
    // after 80 fails at frame 81; planned 500 with 300 recorded passes from 300 on.
    if (frames < std::min(planned, recorded)) {
        line = "quorvel: replay check: " + file + " differs at frame " + std::to_string(frames + 1) +
               ": the replay ended after frame " + std::to_string(frames) +
               ", the recording goes on to frame " + std::to_string(recorded);
        return false;
    }
    line = "replay check: " + std::to_string(replay.Checked()) + " frames match " + file + " (last state " +
           DigestText(replay.LastDigest()) + ")";
    return true;
}

}  // namespace qv
