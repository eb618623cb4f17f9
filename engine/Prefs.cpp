#include "engine/Prefs.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace qv {
namespace fs = std::filesystem;

namespace {

// Bumped whenever the table layout changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;
// Another process holding the file (a second copy of the game) may keep it locked for a moment;
// waiting a second beats losing the write, and a longer stall would freeze the frame loop.
constexpr int kBusyTimeoutMs = 1000;
// WAL size (pages) that wakes the checkpoint thread; SQLite's own default threshold.
constexpr int kCheckpointPages = 1000;
// Writes back to back can outrun the thread, and the WAL only restarts once fully folded in; past
// this size the writer folds it in itself. Real play never gets here, a write loop would.
constexpr int kWriterCheckpointPages = 2 * kCheckpointPages;
// How long the writer must have been idle before the thread folds the WAL: longer than a frame,
// so a write every frame counts as one stream.
constexpr int kQuietMs = 50;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Why a store could not be used. `damaged` means the file itself is bad (move it aside); anything
// else (locked, unreadable, no space) leaves the file alone: it may be fine tomorrow.
struct StoreFailure {
    std::string reason;
    bool damaged = false;
    bool rowsReadWell = false;  // damaged rows only: the mirror holds every row that did read well
};

// Folds the WAL back into the main file on its own thread and connection. SQLite would do it inside
// the commit that crosses the threshold, fsyncs included: a stall of tens of milliseconds, a
// dropped frame every thousand writes. A passive checkpoint never blocks the writer.
//
// The thread waits for a quiet moment (no commit for kQuietMs) before it folds: the game writes a
// few rows now and then, so the moment comes at once, the writer is idle, the checkpoint completes
// and the next write starts the log over. A checkpoint that raced a stream of writes would not:
// each commit meanwhile leaves the log unfinished, so the thread would fold again and again, its
// syncs and switches taking turns with the writer on the same core. A stream that never pauses
// reaches kWriterCheckpointPages, and the writer folds the log itself, once per that many pages.
class Checkpointer {
  public:
    explicit Checkpointer(DbPtr db) : db_(std::move(db)), thread_([this] { Run(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    /// Installed as the writer's WAL hook: runs after each commit, on the writer's thread.
    static int OnCommit(void* self, sqlite3* writer, const char*, int walPages) {
        auto* me = static_cast<Checkpointer*>(self);
        me->commits_.fetch_add(1, std::memory_order_relaxed);
        if (walPages >= kWriterCheckpointPages) {
            sqlite3_wal_checkpoint_v2(writer, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (walPages >= kCheckpointPages) {
            me->Request();
        }
        return SQLITE_OK;
    }

  private:
    void Request() {
        // Every commit past the threshold asks; only the first takes the lock and wakes the thread.
        if (requested_.load(std::memory_order_relaxed)) return;
        {
            std::lock_guard lock(mutex_);
            requested_.store(true, std::memory_order_relaxed);
        }
        wake_.notify_one();
    }
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_.load(std::memory_order_relaxed) || stop_; });
            if (stop_) return;
            for (;;) {
                const uint64_t seen = commits_.load(std::memory_order_relaxed);
                if (wake_.wait_for(lock, std::chrono::milliseconds(kQuietMs), [this] { return stop_; }))
                    return;
                if (commits_.load(std::memory_order_relaxed) == seen) break;
            }
            lock.unlock();
            // A failure here (a busy reader, a damaged page) is left to the writer to meet and report.
            sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            requested_.store(false, std::memory_order_relaxed);
        }
    }

    DbPtr db_;  // only touched by thread_
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> requested_{false};  // set under mutex_, so the thread never misses a wake-up
    std::atomic<uint64_t> commits_{0};    // the writer's commits so far
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is built
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string SqlError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& during) {
    throw StoreFailure{during + ": " + SqlError(db, rc), IsDamage(rc)};
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.native() + suffix);
}

std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves `file` and its WAL companions to `<file>.damaged-<timestamp>` (or `.damaged-N` when that
// is taken). Returns the new path, or nothing with `error` set. A companion left behind would be
// replayed into the fresh store, so failing to move one counts as failing.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.native() + ".damaged-";
    auto taken = [](const fs::path& p) {
        return Exists(p) || Exists(WithSuffix(p, "-wal")) || Exists(WithSuffix(p, "-shm"));
    };
    fs::path target = base + UtcTimestamp();
    for (int n = 1; taken(target); ++n) target = base + std::to_string(n);

    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = "could not move " + file.string() + " to " + target.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, suffix);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            error = "moved " + file.string() + " to " + target.string() + " but not " + from.string() + ": " +
                    ec.message();
            return std::nullopt;
        }
    }
    return target;
}

const char* const kKindNames[] = {"int", "float", "text"};

// Rows left before the test hook ends the process; 0 when off.
std::atomic<int> rowsBeforeFailure{0};

void CountRowWrite() {
    if (rowsBeforeFailure.load() > 0 && --rowsBeforeFailure == 0) std::_Exit(Prefs::kFailedProcessExitCode);
}

std::optional<Prefs::Kind> ParseKind(const unsigned char* text, int bytes) {
    const std::string_view s(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    for (int k = 0; k < 3; ++k) {
        if (s == kKindNames[k]) return static_cast<Prefs::Kind>(k);
    }
    return std::nullopt;
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

// The mirror plus, for a file store, the open connection that every write goes through.
class Prefs::Store {
  public:
    /// An empty in-memory store.
    Store() = default;
    ~Store() {
        SaveBeforeClosing();
        Disconnect();
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    /// The store in `file`; never throws (see Prefs::OpenFile).
    static std::unique_ptr<Store> Open(const fs::path& file);

    const Entry* Find(const std::string& key) const {
        auto it = mirror_.find(key);
        return it == mirror_.end() ? nullptr : &it->second;
    }
    void Set(const std::string& key, Entry value);
    void SetAll(const std::vector<Entry>& entries);
    void Delete(const std::string& key);
    void DeleteAll();
    std::vector<Entry> All() const;
    const fs::path& File() const { return file_; }

  private:
    void Connect(const fs::path& file);
    void StartCheckpointer(const fs::path& file);
    void Disconnect();
    void DisconnectLeavingFilesAsTheyAre();
    void CheckSchema();
    void Load();
    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql, const char* during);
    std::string QueryText(const char* sql, const char* during);
    // Runs one prepared write and readies the statement for the next; SQLITE_OK when done.
    int Step(sqlite3_stmt* s);
    int WriteAll();
    void Persisted(int rc, std::string_view op, std::string_view key = {});
    // After a failed write (`rc`), frees the log's space and runs `write` once more; the result.
    int FoldLogAndRetry(int rc, const std::function<int()>& write);
    // A store whose file lags the mirror writes the whole mirror before it closes.
    void SaveBeforeClosing();
    // The fresh store after a damaged one: takes the rows that read well and saves them.
    void Salvage(std::unordered_map<std::string, Entry> values);
    void Recover(const std::string& reason);

    // Mirror values keep their key too, so All() can copy entries as they are.
    std::unordered_map<std::string, Entry> mirror_;
    fs::path file_;  // empty for an in-memory store
    DbPtr db_;       // declared before the statements: they are finalized first
    StmtPtr upsert_;
    StmtPtr delete_;
    StmtPtr deleteAll_;
    // Closed before db_, so that db_ stays the last connection and decides what closing does.
    std::unique_ptr<Checkpointer> checkpointer_;
    // A write failed for a passing reason (disk full, locked): the file lags the mirror, so the
    // next write saves the whole mirror instead of one row. Also keeps the log to one line.
    bool unsaved_ = false;
    std::set<std::string> unsavedKeys_;  // changed while unsaved_, for the closing line
};

std::unique_ptr<Prefs::Store> Prefs::Store::Open(const fs::path& file) {
    auto store = std::make_unique<Store>();
    auto unavailable = [&](const std::string& reason) {
        Log("Preferences store " + file.string() + " cannot be used (" + reason +
            "); using an in-memory store, nothing will be saved");
        return std::make_unique<Store>();
    };

    std::error_code ec;
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return unavailable("cannot create folder " + file.parent_path().string() + ": " + ec.message());
    }
    // SQLite's NOFOLLOW covers the store itself; its companions are written just as blindly.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path p = WithSuffix(file, suffix);
        if (fs::is_symlink(fs::symlink_status(p, ec)))
            return unavailable(p.string() + " is a symbolic link, which the store does not follow");
    }

    std::unordered_map<std::string, Entry> salvaged;  // rows that read well in a damaged store
    for (bool fresh = false;; fresh = true) {
        try {
            store->Connect(file);
            if (!salvaged.empty()) store->Salvage(std::move(salvaged));
            return store;
        } catch (const StoreFailure& failure) {
            store->DisconnectLeavingFilesAsTheyAre();
            if (failure.rowsReadWell && !fresh) salvaged = std::move(store->mirror_);
            store->mirror_.clear();
            // A second failure on a file we just made is not the file's fault: stop trying.
            if (!failure.damaged || fresh) return unavailable(failure.reason);
            std::string error;
            const auto moved = MoveAside(file, error);
            if (!moved) {
                Log("Preferences store damaged (" + failure.reason + "): " + error +
                    "; using an in-memory store, nothing will be saved");
                return std::make_unique<Store>();
            }
            Log("Preferences store damaged (" + failure.reason + "): moved " + file.string() + " to " +
                moved->string() + "; starting a fresh store" +
                (salvaged.empty()
                     ? std::string()
                     : " with the " + std::to_string(salvaged.size()) + " values that read well"));
        }
    }
}

void Prefs::Store::Salvage(std::unordered_map<std::string, Entry> values) {
    mirror_ = std::move(values);
    Persisted(WriteAll(), "save the values that read well");
}

void Prefs::Store::Connect(const fs::path& file) {
    sqlite3* raw = nullptr;
    // NOMUTEX: Prefs serialises every call itself.
    // NOFOLLOW: a link named prefs.db would put the player's store (or a new file) wherever it points.
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    db_.reset(raw);  // a failed open still hands back a handle to close
    if (rc != SQLITE_OK) Fail(db_.get(), rc, "open");
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    // SQLite silently opens a write-protected file read-only; every write would then fail.
    if (sqlite3_db_readonly(db_.get(), "main") == 1) throw StoreFailure{"the file is read-only", false};

    // WAL + NORMAL: a commit is a write to the log with no fsync, so it survives a kill of the
    // game and costs microseconds; only a power loss can drop the last commits, never corrupt.
    QueryText("PRAGMA journal_mode=WAL", "journal mode");
    Exec("PRAGMA synchronous=NORMAL", "synchronous");
    // A burst of writes may have grown the WAL; give the space back once it restarts.
    Exec("PRAGMA journal_size_limit=8388608", "journal size limit");
    const std::string check = QueryText("PRAGMA quick_check", "quick check");
    if (check != "ok") throw StoreFailure{"quick check: " + check, true};
    CheckSchema();

    upsert_.reset(
        Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"));
    delete_.reset(Prepare("DELETE FROM prefs WHERE key = ?1"));
    deleteAll_.reset(Prepare("DELETE FROM prefs"));
    Load();
    StartCheckpointer(file);
    file_ = file;
}

void Prefs::Store::StartCheckpointer(const fs::path& file) {
#ifdef __EMSCRIPTEN__
    return;  // the browser build has one thread; SQLite's own checkpoints keep the log bounded
#endif
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    DbPtr db(raw);
    // Without a second connection SQLite's own checkpoints still keep the WAL bounded: slower, not wrong.
    if (rc != SQLITE_OK) return;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // A connection learns that the file is in WAL mode only when it first reads it; until then its
    // checkpoints do nothing.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    checkpointer_ = std::make_unique<Checkpointer>(std::move(db));
    sqlite3_wal_hook(db_.get(), &Checkpointer::OnCommit, checkpointer_.get());
}

void Prefs::Store::Disconnect() {
    if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);
    checkpointer_.reset();
    upsert_.reset();
    delete_.reset();
    deleteAll_.reset();
    db_.reset();
}

void Prefs::Store::DisconnectLeavingFilesAsTheyAre() {
    // Closing the last connection normally folds the log into the main file and deletes it; a
    // damaged store is moved aside as found, so whoever looks at it later sees what went wrong.
    if (db_) {
        int keep = 1;
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    Disconnect();
}

void Prefs::Store::CheckSchema() {
    const std::string version = QueryText("PRAGMA user_version", "schema version");
    const std::string objects = QueryText("SELECT count(*) FROM sqlite_schema", "schema");
    if (version == "0" && objects == "0") {
        // A new (or empty) file. Table and version in one transaction, so a kill cannot leave a
        // table without its version, which the next start would take for a foreign database.
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA user_version = " +
            std::to_string(kSchemaVersion) +
            ";"
            "COMMIT;";
        Exec(create.c_str(), "create table");
        return;
    }
    if (version != std::to_string(kSchemaVersion)) {
        throw StoreFailure{"unknown schema version " + version, true};
    }
    const std::string columns = QueryText(
        "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
        "schema");
    if (columns != "key,kind,value")
        throw StoreFailure{"wrong schema: prefs columns '" + columns + "'", true};
}

void Prefs::Store::Load() {
    StmtPtr select(Prepare("SELECT key, kind, value FROM prefs"));
    sqlite3_stmt* s = select.get();
    int rc;
    size_t badRows = 0;
    std::string firstBad;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Entry e;
        e.key = ColumnText(s, 0);
        const auto kind = ParseKind(sqlite3_column_text(s, 1), sqlite3_column_bytes(s, 1));
        const int type = sqlite3_column_type(s, 2);
        bool valid = kind.has_value();
        if (valid) {
            e.kind = *kind;
            switch (e.kind) {
                case Kind::Int: {
                    const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                    valid = type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX;
                    e.intValue = static_cast<int>(v);
                    break;
                }
                case Kind::Float:
                    // SQLite stores NaN as NULL, so NULL is how a NaN comes back.
                    valid = type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
                    e.floatValue =
                        type == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(s, 2));
                    break;
                case Kind::Text:
                    valid = type == SQLITE_TEXT;
                    e.textValue = ColumnText(s, 2);
                    break;
            }
        }
        if (!valid) {
            if (badRows++ == 0) firstBad = e.key;
            continue;
        }
        std::string key = e.key;
        mirror_.insert_or_assign(std::move(key), std::move(e));
    }
    if (rc != SQLITE_DONE) Fail(db_.get(), rc, "read");
    // One bad value must not cost the player every other one: the rows that read well go on.
    if (badRows > 0) {
        throw StoreFailure{"bad row for key '" + firstBad + "'" +
                               (badRows > 1 ? " and " + std::to_string(badRows - 1) + " more" : ""),
                           true, true};
    }
}

sqlite3_stmt* Prefs::Store::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) Fail(db_.get(), rc, "prepare");
    return s;
}

void Prefs::Store::Exec(const char* sql, const char* during) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string error = SqlError(db_.get(), rc);
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);  // harmless outside a transaction
        throw StoreFailure{std::string(during) + ": " + error, IsDamage(rc)};
    }
}

std::string Prefs::Store::QueryText(const char* sql, const char* during) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    StmtPtr s(raw);
    if (rc != SQLITE_OK) Fail(db_.get(), rc, during);
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) Fail(db_.get(), rc, during);
    return ColumnText(s.get(), 0);
}

int Prefs::Store::Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // The bound key and text point into the caller's strings; drop them before those go away.
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

namespace {
void BindEntry(sqlite3_stmt* s, const std::string& key, const Prefs::Entry& e) {
    sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text(s, 2, kKindNames[static_cast<int>(e.kind)], -1, SQLITE_STATIC);
    switch (e.kind) {
        case Prefs::Kind::Int:
            sqlite3_bind_int(s, 3, e.intValue);
            break;
        case Prefs::Kind::Float:
            if (std::isnan(e.floatValue)) {
                sqlite3_bind_null(s, 3);
            } else {
                sqlite3_bind_double(s, 3, static_cast<double>(e.floatValue));
            }
            break;
        case Prefs::Kind::Text:
            sqlite3_bind_text64(s, 3, e.textValue.data(), e.textValue.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
}
}  // namespace

int Prefs::Store::WriteAll() {
    sqlite3* db = db_.get();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = Step(deleteAll_.get());
    for (auto it = mirror_.begin(); rc == SQLITE_OK && it != mirror_.end(); ++it) {
        BindEntry(upsert_.get(), it->first, it->second);
        rc = Step(upsert_.get());
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void Prefs::Store::Persisted(int rc, std::string_view op, std::string_view key) {
    if (rc == SQLITE_OK) {
        unsaved_ = false;
        unsavedKeys_.clear();
        return;
    }
    if (!key.empty()) unsavedKeys_.emplace(key);
    std::string what(op);
    if (!key.empty() && op != "save all") what.append(" ").append(key);
    if (IsDamage(rc)) {
        Recover(what + ": " + SqlError(db_.get(), rc));
        return;
    }
    if (!unsaved_) {
        Log("Preferences store " + file_.string() + ": could not save (" + what + ": " +
            SqlError(db_.get(), rc) +
            "); changes are kept for this run and saved with the next write that succeeds");
    }
    unsaved_ = true;
}

void Prefs::Store::Recover(const std::string& reason) {
    // The mirror is the only intact copy left: carry it into the fresh file.
    auto values = std::move(mirror_);
    mirror_.clear();
    DisconnectLeavingFilesAsTheyAre();
    std::string error;
    const auto moved = MoveAside(file_, error);
    if (!moved) {
        Log("Preferences store damaged (" + reason + "): " + error +
            "; using an in-memory store, nothing more will be saved");
    } else {
        Log("Preferences store damaged (" + reason + "): moved " + file_.string() + " to " + moved->string() +
            "; starting a fresh store");
        try {
            Connect(file_);
            mirror_ = std::move(values);
            if (WriteAll() == SQLITE_OK) {
                unsaved_ = false;
                return;
            }
            values = std::move(mirror_);
            Log("Preferences store " + file_.string() + ": could not save into the fresh store (" +
                SqlError(db_.get(), sqlite3_errcode(db_.get())) + "); using an in-memory store");
        } catch (const StoreFailure& failure) {
            Log("Preferences store " + file_.string() + " cannot be used (" + failure.reason +
                "); using an in-memory store, nothing more will be saved");
        }
    }
    Disconnect();
    file_.clear();
    mirror_ = std::move(values);
    unsaved_ = false;
}

int Prefs::Store::FoldLogAndRetry(int rc, const std::function<int()>& write) {
    if (rc == SQLITE_OK || IsDamage(rc)) return rc;
    sqlite3* db = db_.get();
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // On a nearly full disk the log holds the space the write needs: fold it into the main file
    // and cut it to nothing, then try once more. A lock held by another process gets its second
    // chance here too.
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return write();
}

void Prefs::Store::SaveBeforeClosing() {
    if (!db_ || !unsaved_) return;
    // The checkpoint thread's connection goes first: a log no other connection has open can be
    // cut to nothing, which is what closing would have freed anyway.
    if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);
    checkpointer_.reset();
    const int rc = FoldLogAndRetry(WriteAll(), [this] { return WriteAll(); });
    if (rc == SQLITE_OK) {
        Log("Preferences store " + file_.string() +
            ": the changes that could not be saved earlier are saved");
        unsaved_ = false;
        unsavedKeys_.clear();
        return;
    }
    std::string keys;
    size_t shown = 0;
    for (const std::string& key : unsavedKeys_) {
        if (++shown > 10) {
            keys += " and " + std::to_string(unsavedKeys_.size() - 10) + " more";
            break;
        }
        keys += (keys.empty() ? "" : ", ") + key;
    }
    Log("Preferences store " + file_.string() + ": could not save at exit (" + SqlError(db_.get(), rc) +
        "); lost: " + (keys.empty() ? std::string("every change since the last save") : keys));
}

void Prefs::Store::Set(const std::string& key, Entry value) {
    auto it = mirror_.find(key);
    if (it == mirror_.end()) {
        it = mirror_.emplace(key, std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    it->second.key = key;
    if (!db_) return;
    if (unsaved_)
        return Persisted(FoldLogAndRetry(WriteAll(), [this] { return WriteAll(); }), "save all", key);
    auto write = [&] {
        BindEntry(upsert_.get(), key, it->second);
        return Step(upsert_.get());
    };
    const int rc = FoldLogAndRetry(write(), write);
    if (rc == SQLITE_OK) CountRowWrite();
    Persisted(rc, "save", key);
}

void Prefs::Store::SetAll(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) mirror_.insert_or_assign(e.key, e);
    if (!db_ || entries.empty()) return;
    if (unsaved_)
        return Persisted(FoldLogAndRetry(WriteAll(), [this] { return WriteAll(); }), "save all",
                         entries.front().key);
    auto write = [&] {
        sqlite3* db = db_.get();
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
            BindEntry(upsert_.get(), it->key, *it);
            rc = Step(upsert_.get());
            if (rc == SQLITE_OK) CountRowWrite();
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };
    Persisted(FoldLogAndRetry(write(), write), "save", entries.front().key);
}

void Prefs::Store::Delete(const std::string& key) {
    const bool had = mirror_.erase(key) > 0;
    if (!db_ || (!had && !unsaved_)) return;
    if (unsaved_)
        return Persisted(FoldLogAndRetry(WriteAll(), [this] { return WriteAll(); }), "save all", key);
    auto write = [&] {
        sqlite3_bind_text64(delete_.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        return Step(delete_.get());
    };
    Persisted(FoldLogAndRetry(write(), write), "delete", key);
}

void Prefs::Store::DeleteAll() {
    mirror_.clear();
    if (!db_) return;
    auto write = [this] { return Step(deleteAll_.get()); };
    Persisted(FoldLogAndRetry(write(), write), "delete all");
}

std::vector<Prefs::Entry> Prefs::Store::All() const {
    std::vector<Entry> entries;
    entries.reserve(mirror_.size());
    for (const auto& [key, entry] : mirror_) entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

// ---- Prefs ----

Prefs::Prefs() : store_(std::make_unique<Store>()) {}
Prefs::~Prefs() = default;

Prefs& Prefs::Get() {
    static Prefs instance;
    return instance;
}

void Prefs::OpenFile(const fs::path& file) {
    Prefs& prefs = Get();
    std::lock_guard lock(prefs.mutex_);
    // Close the old connection first so that reopening the same file sees one writer.
    prefs.store_.reset();
    prefs.store_ = Store::Open(file);
}

void Prefs::OpenMemory() {
    Prefs& prefs = Get();
    std::lock_guard lock(prefs.mutex_);
    prefs.store_.reset();
    prefs.store_ = std::make_unique<Store>();
}

void Prefs::Close() {
    OpenMemory();  // the file store saves what it still owes as it closes
}

int Prefs::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = store_->Find(key);
    return e && e->kind == Kind::Int ? e->intValue : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = store_->Find(key);
    return e && e->kind == Kind::Float ? e->floatValue : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    const Entry* e = store_->Find(key);
    return e && e->kind == Kind::Text ? e->textValue : def;
}

void Prefs::SetInt(const std::string& key, int value) {
    Entry e;
    e.kind = Kind::Int;
    e.intValue = value;
    std::lock_guard lock(mutex_);
    store_->Set(key, std::move(e));
}

void Prefs::SetFloat(const std::string& key, float value) {
    Entry e;
    e.kind = Kind::Float;
    e.floatValue = value;
    std::lock_guard lock(mutex_);
    store_->Set(key, std::move(e));
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    Entry e;
    e.kind = Kind::Text;
    e.textValue = value;
    std::lock_guard lock(mutex_);
    store_->Set(key, std::move(e));
}

void Prefs::SetAll(const std::vector<Entry>& entries) {
    std::lock_guard lock(mutex_);
    store_->SetAll(entries);
}

Prefs::Entry Prefs::IntEntry(std::string key, int value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Int;
    e.intValue = value;
    return e;
}

Prefs::Entry Prefs::FloatEntry(std::string key, float value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Float;
    e.floatValue = value;
    return e;
}

Prefs::Entry Prefs::TextEntry(std::string key, std::string value) {
    Entry e;
    e.key = std::move(key);
    e.kind = Kind::Text;
    e.textValue = std::move(value);
    return e;
}

void Prefs::FailProcessAfterWrites(int writes) {
    rowsBeforeFailure = writes > 0 ? writes : 0;
}

bool Prefs::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return store_->Find(key) != nullptr;
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    store_->Delete(key);
}

void Prefs::DeleteAll() {
    std::lock_guard lock(mutex_);
    store_->DeleteAll();
}

std::vector<Prefs::Entry> Prefs::All() const {
    std::lock_guard lock(mutex_);
    return store_->All();
}

fs::path Prefs::File() const {
    std::lock_guard lock(mutex_);
    return store_->File();
}

const char* Prefs::KindName(Kind kind) {
    return kKindNames[static_cast<int>(kind)];
}

std::string Prefs::FormatFloat(float value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string Prefs::FormatEntry(const Entry& entry) {
    std::string line;
    AppendEscaped(line, entry.key);
    line += ' ';
    line += KindName(entry.kind);
    line += ' ';
    switch (entry.kind) {
        case Kind::Int:
            line += std::to_string(entry.intValue);
            break;
        case Kind::Float:
            line += FormatFloat(entry.floatValue);
            break;
        case Kind::Text:
            AppendEscaped(line, entry.textValue);
            break;
    }
    return line;
}

}  // namespace qv
