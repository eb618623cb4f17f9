#pragma once
/// The SQLite file behind the preferences mirror (engine/Prefs.h): its rows, its damage recovery
/// and its checkpoint thread. Only Prefs and the store's own sources include this; the rules it
/// keeps (nothing throws, a damaged file is moved aside, a failed write is kept and retried) are
/// the ones Prefs.h promises.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Prefs.h"
#include "engine/PrefsSqlite.h"

namespace qv {

class PrefsCheckpointer;

/// What the game reads: every value by key. Values keep their key too, so Prefs::All can copy
/// entries as they are.
using PrefsMirror = std::unordered_map<std::string, Prefs::Entry>;

class PrefsStore {
  public:
    /// The store in `file` with its rows loaded into `mirror`, which it saves from from then on;
    /// or null, `mirror` empty, when the file cannot be used (logged). Never throws.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file, PrefsMirror& mirror);
    /// Saves what could not be saved earlier (a full disk), or logs it as lost.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Each saves a change the mirror already holds; a failure is logged and never thrown.
    void SaveEntry(const std::string& key, const Prefs::Entry& entry);
    void SaveEntries(const std::vector<Prefs::Entry>& entries);
    /// `hadKey`: whether the mirror held `key` before it was removed.
    void SaveDelete(const std::string& key, bool hadKey);
    void SaveDeleteAll();

    /// The file in use; empty once a damaged store has fallen back to memory.
    const std::filesystem::path& File() const { return file_; }

  private:
    explicit PrefsStore(PrefsMirror& mirror);

    // ---- the file (PrefsStore.cpp)
    void Connect(const std::filesystem::path& file, PrefsMirror& into);
    void StartCheckpointer(const std::filesystem::path& file);
    void Disconnect();
    void CheckSchema();
    void Load(PrefsMirror& into);
    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql, const char* during);
    std::string QueryText(const char* sql, const char* during);
    // Runs one prepared write and readies the statement for the next; SQLITE_OK when done.
    int Step(sqlite3_stmt* s);
    int WriteAll();
    int WriteEntries(const std::vector<Prefs::Entry>& entries);
    // Saves the whole mirror after a failed write: the file lags it by more than one row.
    void SaveAll(std::string_view key);
    void Persisted(int rc, std::string_view op, std::string_view key = {});
    // After a failed write (`rc`), frees the log's space and runs `write` once more; the result.
    int FoldLogAndRetry(int rc, const std::function<int()>& write);

    // ---- damage and what could not be saved (PrefsRecovery.cpp)
    void DisconnectLeavingFilesAsTheyAre();
    // A store whose file lags the mirror writes the whole mirror before it closes.
    void SaveBeforeClosing();
    // The fresh store after a damaged one: takes the rows that read well and saves them.
    void Salvage(PrefsMirror values);
    void Recover(const std::string& reason);
    // Reads `file` without writing anything (a full disk): false when it cannot be read.
    static bool ReadOnly(const std::filesystem::path& file, PrefsMirror& into);

    PrefsMirror& mirror_;
    std::filesystem::path file_;  // empty once fallen back to memory
    DbPtr db_;                    // declared before the statements: they are finalized first
    StmtPtr upsert_;
    StmtPtr delete_;
    StmtPtr deleteAll_;
    // Closed before db_, so that db_ stays the last connection and decides what closing does.
    std::unique_ptr<PrefsCheckpointer> checkpointer_;
    // A write failed for a passing reason (disk full, locked): the file lags the mirror, so the
    // next write saves the whole mirror instead of one row. Also keeps the log to one line.
    bool unsaved_ = false;
    int walPages_ = 1000;                // the WAL size that has it folded
    std::set<std::string> unsavedKeys_;  // changed while unsaved_, for the closing line
};

}  // namespace qv
