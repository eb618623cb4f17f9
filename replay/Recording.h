#pragma once
/// Recorded runs (`quorvel --record FILE`): an input script of what the player did, frame by
/// frame, with comment lines that say what else the replay needs to be the same run - the seed,
/// the frame rate, the build list's hash, the preferences store the run began with, the changes
/// the front end made between frames (window size, focus pause, mute) and the state digest after
/// every frame. The input script reader skips those lines; a replay reads them with
/// Recording::Parse. The format is in docs/input-script.md, "Recordings".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Prefs.h"
#include "replay/InputScript.h"

namespace qv {

/// Told about each fixed step of the run loop (app/Loop.h).
class StepObserver {
  public:
    virtual ~StepObserver() = default;
    /// Before frame `frame` (1-based) latches its input.
    virtual void BeforeStep(long long frame) = 0;
    /// After frame `frame`; false ends the run.
    virtual bool AfterStep(long long frame) = 0;
};

/// Tells several observers, in order.
class StepObservers final : public StepObserver {
  public:
    void Add(StepObserver* o) {
        if (o) list_.push_back(o);
    }
    bool Empty() const { return list_.empty(); }
    void BeforeStep(long long frame) override {
        for (StepObserver* o : list_) o->BeforeStep(frame);
    }
    bool AfterStep(long long frame) override {
        bool go = true;
        for (StepObserver* o : list_) go = o->AfterStep(frame) && go;
        return go;
    }

  private:
    std::vector<StepObserver*> list_;
};

/// What a recording says beside its events. A file whose first line is not the format line is a
/// plain input script: `format` is 0 and the rest is empty.
struct Recording {
    static constexpr int kFormat = 1;
    /// Digests per `# state` line, and frames between flushes of a recording being written.
    static constexpr int kStatesPerLine = 20;
    static constexpr int kFlushFrames = 60;

    struct Screen {
        long long frame = 0;
        int width = 0, height = 0;
    };
    struct TimeScale {
        long long frame = 0;
        double scale = 1;
    };
    struct PrefChange {
        long long frame = 0;  ///< 0: the store the run began with
        bool removed = false;
        Prefs::Entry entry;
    };
    struct State {
        long long frame = 0;
        uint64_t digest = 0;
    };

    int format = 0;
    std::optional<uint64_t> seed;
    std::optional<double> fps;
    std::optional<uint64_t> build;
    std::string frontEnd;  ///< "desktop" or "headless"
    std::string scene;     ///< the first level's name
    std::string language;  ///< the system language the run had
    std::vector<Screen> screens;
    std::vector<TimeScale> timeScales;
    std::vector<PrefChange> prefs;
    std::vector<State> states;        ///< by frame
    std::optional<long long> frames;  ///< the `# end` line: frames the run had

    /// Reads the comment lines of `text`; a malformed recording line throws qv::Error
    /// "NAME:LINE: cause".
    static Recording Parse(std::string_view text, const std::string& name);
    /// The last frame the recording knows of: its end line, else its last digest (a recording
    /// cut short by a crash), else 0.
    long long LastFrame() const;
};

/// An input file read once: its events and, when it is a recording, the rest.
struct InputFile {
    InputScript script;
    Recording recording;
};
/// Reads and parses `file` (InputScript::Load's limits and errors).
InputFile LoadInputFile(const std::filesystem::path& file);

/// 64-bit FNV-1a over the first asset root's build.json and each listed scene file's bytes, so a
/// replay against other levels is told apart.
uint64_t BuildListHash();

/// Writes a recording while the run goes: into `FILE.part`, flushed every kFlushFrames frames in
/// one write of whole lines (a crash keeps all but the last second), renamed to FILE by Finish.
class Recorder final : public StepObserver {
  public:
    struct Options {
        std::filesystem::path file;
        double fps = 60;
        std::string frontEnd;
        uint64_t build = 0;
    };
    /// Opens `FILE.part` and writes the header: the seed the random generator last started
    /// from and the preferences store as it is now. Throws qv::Error when it cannot be written.
    explicit Recorder(const Options& options);
    /// Closes the file; an unfinished recording stays in `FILE.part`.
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// Once the first level is loaded, before the first frame: the screen size and time scale.
    void Begin();
    void BeforeStep(long long frame) override;
    bool AfterStep(long long frame) override;
    /// Writes the end line, closes the file and moves it into place. Throws qv::Error.
    void Finish(long long frames);
    /// Closes and removes `FILE.part` (a run that never began has nothing to replay).
    void Discard();
    std::filesystem::path PartFile() const;

  private:
    void Line(const std::string& text);
    void Flush();
    void WriteStates();
    void Check(bool ok);

    Options options_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int failure_ = 0;  // the first failed write's errno
    std::string pending_;  // lines since the last flush
    InputState last_;      // the previous frame's latched input
    Vec2 screen_;
    double timeScale_ = 1;
    std::vector<Prefs::Entry> prefs_;
    long long statesFrom_ = 0;
    std::vector<uint64_t> states_;
};

/// Plays back what a recording says beside its events: the preferences store it began with
/// (Start), the front end's changes between frames, and with `check` compares the digests.
class Replayer final : public StepObserver {
  public:
    Replayer(const Recording& recording, bool check) : recording_(recording), check_(check) {}
    /// Before the first level loads: fills the (fresh) preferences store and sets the screen.
    void Start();
    void BeforeStep(long long frame) override;
    bool AfterStep(long long frame) override;

    struct Mismatch {
        long long frame = 0;
        uint64_t expected = 0, actual = 0;
    };
    const std::optional<Mismatch>& FirstMismatch() const { return mismatch_; }
    long long Checked() const { return checked_; }
    uint64_t LastDigest() const { return lastDigest_; }

  private:
    const Recording& recording_;
    bool check_;
    size_t nextScreen_ = 0, nextScale_ = 0, nextPref_ = 0, nextState_ = 0;
    std::optional<Mismatch> mismatch_;
    long long checked_ = 0;
    uint64_t lastDigest_ = 0;
};

}  // namespace qv
