#include "engine/PrefsStore.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/Log.h"
#include "engine/PrefsCheckpointer.h"
#include "engine/PrefsCrashHook.h"

namespace qv {
namespace fs = std::filesystem;
using Kind = Prefs::Kind;
using Entry = Prefs::Entry;

namespace {

// Bumped whenever the table layout changes; a file with another version is not ours to read.
constexpr int kSchemaVersion = 1;

// Rows left before the crash hook ends the process; 0 when off.
std::atomic<int> rowsBeforeFailure{0};

std::optional<Kind> ParseKind(const unsigned char* text, int bytes) {
    const std::string_view s(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
    for (Kind k : {Kind::Int, Kind::Float, Kind::Text}) {
        if (s == Prefs::KindName(k)) return k;
    }
    return std::nullopt;
}

std::string ColumnText(sqlite3_stmt* s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// The row `s` stands on as an entry; false when its kind or value is not one the store writes.
bool ReadRow(sqlite3_stmt* s, Entry& e) {
    e.key = ColumnText(s, 0);
    const auto kind = ParseKind(sqlite3_column_text(s, 1), sqlite3_column_bytes(s, 1));
    if (!kind) return false;
    const int type = sqlite3_column_type(s, 2);
    e.kind = *kind;
    switch (e.kind) {
        case Kind::Int: {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            e.intValue = static_cast<int>(v);
            return type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX;
        }
        case Kind::Float:
            // SQLite stores NaN as NULL, so NULL is how a NaN comes back.
            e.floatValue =
                type == SQLITE_NULL ? std::nanf("") : static_cast<float>(sqlite3_column_double(s, 2));
            return type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
        case Kind::Text:
            e.textValue = ColumnText(s, 2);
            return type == SQLITE_TEXT;
    }
    return false;
}

void BindEntry(sqlite3_stmt* s, const std::string& key, const Entry& e) {
    sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text(s, 2, Prefs::KindName(e.kind), -1, SQLITE_STATIC);
    switch (e.kind) {
        case Kind::Int:
            sqlite3_bind_int(s, 3, e.intValue);
            break;
        case Kind::Float:
            if (std::isnan(e.floatValue)) {
                sqlite3_bind_null(s, 3);
            } else {
                sqlite3_bind_double(s, 3, static_cast<double>(e.floatValue));
            }
            break;
        case Kind::Text:
            sqlite3_bind_text64(s, 3, e.textValue.data(), e.textValue.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
}

}  // namespace

void PrefsCrashHook::FailProcessAfterWrites(int writes) {
    rowsBeforeFailure = writes > 0 ? writes : 0;
}

void PrefsCrashHook::CountRowWrite() {
    if (rowsBeforeFailure.load() > 0 && --rowsBeforeFailure == 0) std::_Exit(kFailedProcessExitCode);
}

PrefsStore::PrefsStore(PrefsMirror& mirror) : mirror_(mirror) {}

PrefsStore::~PrefsStore() {
    SaveBeforeClosing();
    Disconnect();
}

// ---- Opening

void PrefsStore::Connect(const fs::path& file, PrefsMirror& into) {
    sqlite3* raw = nullptr;
    // NOMUTEX: Prefs serialises every call itself.
    // NOFOLLOW: a link named prefs.db would put the player's store (or a new file) wherever it points.
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    db_.reset(raw);  // a failed open still hands back a handle to close
    if (rc != SQLITE_OK) ThrowStoreFailure(db_.get(), rc, "open");
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kPrefsBusyTimeoutMs);
    // SQLite silently opens a write-protected file read-only; every write would then fail.
    if (sqlite3_db_readonly(db_.get(), "main") == 1) throw StoreFailure{"the file is read-only", false};

    // WAL + NORMAL: a commit is a write to the log with no fsync, so it survives a kill of the
    // game and costs microseconds; only a power loss can drop the last commits, never corrupt.
    QueryText("PRAGMA journal_mode=WAL", "journal mode");
    Exec("PRAGMA synchronous=NORMAL", "synchronous");
    // The log never takes the disk the store needs (PrefsCheckpointer::WalPagesFor), and a burst
    // of writes that grew it gives the space back once it restarts.
    const int pageBytes = std::atoi(QueryText("PRAGMA page_size", "page size").c_str());
    walPages_ = PrefsCheckpointer::WalPagesFor(file.has_parent_path() ? file.parent_path() : fs::path("."),
                                               pageBytes);
    const long long logBytes = 2LL * walPages_ * (pageBytes > 0 ? pageBytes : 4096);
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(std::min(8388608LL, logBytes));
    Exec(limit.c_str(), "journal size limit");
    const std::string check = QueryText("PRAGMA quick_check", "quick check");
    if (check != "ok") throw StoreFailure{"quick check: " + check, true};
    CheckSchema();

    upsert_.reset(
        Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"));
    delete_.reset(Prepare("DELETE FROM prefs WHERE key = ?1"));
    deleteAll_.reset(Prepare("DELETE FROM prefs"));
    Load(into);
    StartCheckpointer(file);
    file_ = file;
}

void PrefsStore::StartCheckpointer(const fs::path& file) {
#ifdef __EMSCRIPTEN__
    return;  // the browser build has one thread; SQLite's own checkpoints keep the log bounded
#endif
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    DbPtr db(raw);
    // Without a second connection SQLite's own checkpoints still keep the WAL bounded: slower, not wrong.
    sqlite3_wal_autocheckpoint(db_.get(), walPages_);
    if (rc != SQLITE_OK) return;
    sqlite3_busy_timeout(db.get(), kPrefsBusyTimeoutMs);
    // A connection learns that the file is in WAL mode only when it first reads it; until then its
    // checkpoints do nothing.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    checkpointer_ = std::make_unique<PrefsCheckpointer>(std::move(db), walPages_);
    sqlite3_wal_hook(db_.get(), &PrefsCheckpointer::OnCommit, checkpointer_.get());
}

void PrefsStore::Disconnect() {
    if (db_) sqlite3_wal_hook(db_.get(), nullptr, nullptr);
    checkpointer_.reset();
    upsert_.reset();
    delete_.reset();
    deleteAll_.reset();
    db_.reset();
}

void PrefsStore::CheckSchema() {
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

void PrefsStore::Load(PrefsMirror& into) {
    StmtPtr select(Prepare("SELECT key, kind, value FROM prefs"));
    sqlite3_stmt* s = select.get();
    int rc;
    size_t badRows = 0;
    std::string firstBad;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Entry e;
        if (!ReadRow(s, e)) {
            if (badRows++ == 0) firstBad = e.key;
            continue;
        }
        std::string key = e.key;
        into.insert_or_assign(std::move(key), std::move(e));
    }
    if (rc != SQLITE_DONE) ThrowStoreFailure(db_.get(), rc, "read");
    // One bad value must not cost the player every other one: the rows that read well go on.
    if (badRows > 0) {
        throw StoreFailure{"bad row for key '" + firstBad + "'" +
                               (badRows > 1 ? " and " + std::to_string(badRows - 1) + " more" : ""),
                           true, true};
    }
}

// ---- Statements

sqlite3_stmt* PrefsStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) ThrowStoreFailure(db_.get(), rc, "prepare");
    return s;
}

void PrefsStore::Exec(const char* sql, const char* during) {
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string error = SqlError(db_.get(), rc);
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);  // harmless outside a transaction
        throw StoreFailure{std::string(during) + ": " + error, IsDamage(rc)};
    }
}

std::string PrefsStore::QueryText(const char* sql, const char* during) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    StmtPtr s(raw);
    if (rc != SQLITE_OK) ThrowStoreFailure(db_.get(), rc, during);
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) ThrowStoreFailure(db_.get(), rc, during);
    return ColumnText(s.get(), 0);
}

int PrefsStore::Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // The bound key and text point into the caller's strings; drop them before those go away.
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// ---- Writes

int PrefsStore::WriteAll() {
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

int PrefsStore::WriteEntries(const std::vector<Entry>& entries) {
    sqlite3* db = db_.get();
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it) {
        BindEntry(upsert_.get(), it->key, *it);
        rc = Step(upsert_.get());
        if (rc == SQLITE_OK) PrefsCrashHook::CountRowWrite();
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

int PrefsStore::FoldLogAndRetry(int rc, const std::function<int()>& write) {
    if (rc == SQLITE_OK || IsDamage(rc)) return rc;
    sqlite3* db = db_.get();
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // On a nearly full disk the log holds the space the write needs: fold it into the main file
    // and cut it to nothing, then try once more. A lock held by another process gets its second
    // chance here too.
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return write();
}

void PrefsStore::SaveAll(std::string_view key) {
    Persisted(FoldLogAndRetry(WriteAll(), [this] { return WriteAll(); }), "save all", key);
}

void PrefsStore::SaveEntry(const std::string& key, const Entry& entry) {
    if (!db_) return;
    if (unsaved_) return SaveAll(key);
    auto write = [&] {
        BindEntry(upsert_.get(), key, entry);
        return Step(upsert_.get());
    };
    const int rc = FoldLogAndRetry(write(), write);
    if (rc == SQLITE_OK) PrefsCrashHook::CountRowWrite();
    Persisted(rc, "save", key);
}

void PrefsStore::SaveEntries(const std::vector<Entry>& entries) {
    if (!db_ || entries.empty()) return;
    if (unsaved_) return SaveAll(entries.front().key);
    auto write = [&] { return WriteEntries(entries); };
    Persisted(FoldLogAndRetry(write(), write), "save", entries.front().key);
}

void PrefsStore::SaveDelete(const std::string& key, bool hadKey) {
    if (!db_ || (!hadKey && !unsaved_)) return;
    if (unsaved_) return SaveAll(key);
    auto write = [&] {
        sqlite3_bind_text64(delete_.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        return Step(delete_.get());
    };
    Persisted(FoldLogAndRetry(write(), write), "delete", key);
}

void PrefsStore::SaveDeleteAll() {
    if (!db_) return;
    auto write = [this] { return Step(deleteAll_.get()); };
    Persisted(FoldLogAndRetry(write(), write), "delete all");
}

void PrefsStore::Persisted(int rc, std::string_view op, std::string_view key) {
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

}  // namespace qv
