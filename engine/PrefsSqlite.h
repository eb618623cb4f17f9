#pragma once
/// SQLite handles and failures shared by the preferences store's files (PrefsStore.cpp,
/// PrefsRecovery.cpp, PrefsCheckpointer.cpp). Only the engine's store sources include it.
#include <sqlite3.h>

#include <memory>
#include <string>

namespace qv {

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

/// Another process holding the file (a second copy of the game) may keep it locked for a moment;
/// waiting a second beats losing the write, and a longer stall would freeze the frame loop.
constexpr int kPrefsBusyTimeoutMs = 1000;

/// Why a store could not be used. `damaged` means the file itself is bad (move it aside); anything
/// else (locked, unreadable, no space) leaves the file alone: it may be fine tomorrow.
struct StoreFailure {
    std::string reason;
    bool damaged = false;
    bool rowsReadWell = false;  ///< damaged rows only: the mirror holds every row that did read well
};

/// Whether `rc` says the file itself is bad rather than out of reach for now.
inline bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

/// SQLite's message for `rc` with its code, for log lines.
inline std::string SqlError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

/// Throws what went wrong `during` a step of opening or reading the store.
[[noreturn]] inline void ThrowStoreFailure(sqlite3* db, int rc, const std::string& during) {
    throw StoreFailure{during + ": " + SqlError(db, rc), IsDamage(rc)};
}

}  // namespace qv
