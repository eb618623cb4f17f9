#include "engine/PrefsCheckpointer.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace qv {
namespace {

// How long the writer must have been idle before the thread folds the WAL: longer than a frame,
// so a write every frame counts as one stream.
constexpr int kQuietMs = 50;

}  // namespace

int PrefsCheckpointer::WalPagesFor(const std::filesystem::path& folder, int pageBytes) {
    // SQLite's own threshold, unless the disk is small: the log (up to twice the threshold,
    // see OnCommit) then keeps to an eighth of the free space, so folding it always finds the
    // room the main file needs to grow.
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec || pageBytes <= 0) return kDefaultPages;
    const std::uintmax_t pages = space.available / 16 / static_cast<std::uintmax_t>(pageBytes);
    return static_cast<int>(std::clamp<std::uintmax_t>(pages, kMinPages, kDefaultPages));
}

PrefsCheckpointer::PrefsCheckpointer(DbPtr db, int pages)
    : db_(std::move(db)), pages_(pages), thread_([this] { Run(); }) {}

PrefsCheckpointer::~PrefsCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int PrefsCheckpointer::OnCommit(void* self, sqlite3* writer, const char*, int walPages) {
    auto* me = static_cast<PrefsCheckpointer*>(self);
    me->commits_.fetch_add(1, std::memory_order_relaxed);
    // Writes back to back can outrun the thread, and the WAL only restarts once fully folded in;
    // past twice the threshold the writer folds it in itself. Real play never gets here, a write
    // loop would.
    if (walPages >= 2 * me->pages_) {
        sqlite3_wal_checkpoint_v2(writer, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (walPages >= me->pages_) {
        me->Request();
    }
    return SQLITE_OK;
}

void PrefsCheckpointer::Request() {
    // Every commit past the threshold asks; only the first takes the lock and wakes the thread.
    if (requested_.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard lock(mutex_);
        requested_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_one();
}

void PrefsCheckpointer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_.load(std::memory_order_relaxed) || stop_; });
        if (stop_) return;
        for (;;) {
            const uint64_t seen = commits_.load(std::memory_order_relaxed);
            if (wake_.wait_for(lock, std::chrono::milliseconds(kQuietMs), [this] { return stop_; })) return;
            if (commits_.load(std::memory_order_relaxed) == seen) break;
        }
        lock.unlock();
        // A failure here (a busy reader, a damaged page) is left to the writer to meet and report.
        sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        requested_.store(false, std::memory_order_relaxed);
    }
}

}  // namespace qv
