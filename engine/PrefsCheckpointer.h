#pragma once
/// Folds the preferences store's WAL back into the main file on its own thread and connection.
/// SQLite would do it inside the commit that crosses the threshold, fsyncs included: a stall of
/// tens of milliseconds, a dropped frame every thousand writes. A passive checkpoint never blocks
/// the writer.
///
/// The thread waits for a quiet moment (no commit for a little longer than a frame) before it
/// folds: the game writes a few rows now and then, so the moment comes at once, the writer is
/// idle, the checkpoint completes and the next write starts the log over. A checkpoint that raced
/// a stream of writes would not: each commit meanwhile leaves the log unfinished, so the thread
/// would fold again and again, its syncs and switches taking turns with the writer on the same
/// core. A stream that never pauses grows the log to twice the threshold, and the writer then
/// folds it itself, once per that many pages.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/PrefsSqlite.h"

namespace qv {

class PrefsCheckpointer {
  public:
    /// WAL size (pages) that wakes the thread: SQLite's own default threshold.
    static constexpr int kDefaultPages = 1000;
    static constexpr int kMinPages = 16;
    /// The threshold for a store in `folder`: the default, less on a disk with little room.
    static int WalPagesFor(const std::filesystem::path& folder, int pageBytes);

    /// Takes `db`, a second connection to the writer's file that has read it once; folds the
    /// WAL once it holds `pages`.
    PrefsCheckpointer(DbPtr db, int pages);
    ~PrefsCheckpointer();
    PrefsCheckpointer(const PrefsCheckpointer&) = delete;
    PrefsCheckpointer& operator=(const PrefsCheckpointer&) = delete;

    /// Installed as the writer's WAL hook: runs after each commit, on the writer's thread.
    static int OnCommit(void* self, sqlite3* writer, const char*, int walPages);

  private:
    void Request();
    void Run();

    DbPtr db_;  // only touched by thread_
    int pages_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> requested_{false};  // set under mutex_, so the thread never misses a wake-up
    std::atomic<uint64_t> commits_{0};    // the writer's commits so far
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is built
};

}  // namespace qv
