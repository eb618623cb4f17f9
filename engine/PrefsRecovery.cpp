// What the preferences store does when its file lets it down: a damaged file is moved aside and a
// fresh one made with what still reads well, an unusable one leaves the game on its mirror, and
// what could not be saved earlier is saved at close or logged as lost.
#include "engine/PrefsStore.h"

#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/PrefsCheckpointer.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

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

// Why `file`'s folder or name rules the store out before SQLite sees it; empty when nothing does.
std::string UnusableLocation(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return "cannot create folder " + file.parent_path().string() + ": " + ec.message();
    }
    // SQLite's NOFOLLOW covers the store itself; its companions are written just as blindly.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path p = WithSuffix(file, suffix);
        const fs::file_status status = fs::symlink_status(p, ec);
        if (fs::is_symlink(status))
            return p.string() + " is a symbolic link, which the store does not follow";
        // A FIFO or a device would hold the first read for ever, or take writes meant for a file.
        if (fs::exists(status) && !fs::is_regular_file(status)) return p.string() + " is not a regular file";
    }
    return {};
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& file, PrefsMirror& mirror) {
    auto unavailable = [&](const std::string& reason) {
        mirror = PrefsMirror();  // as new, like the one Prefs hands over
        // A store that cannot be written (a full disk, a write-protected file) still holds the
        // player's values: they are read, and only saving is off.
        if (std::error_code ec; fs::is_regular_file(fs::symlink_status(file, ec)) && ReadOnly(file, mirror)) {
            Log("Preferences store " + file.string() + " cannot be written (" + reason + "); its " +
                std::to_string(mirror.size()) + " values are read into an in-memory store, saving is off");
            return std::unique_ptr<PrefsStore>();
        }
        Log("Preferences store " + file.string() + " cannot be used (" + reason +
            "); using an in-memory store, nothing will be saved");
        mirror = PrefsMirror();
        return std::unique_ptr<PrefsStore>();
    };
    if (const std::string reason = UnusableLocation(file); !reason.empty()) return unavailable(reason);

    std::unique_ptr<PrefsStore> store(new PrefsStore(mirror));
    PrefsMirror salvaged;  // rows that read well in a damaged store
    for (bool fresh = false;; fresh = true) {
        try {
            store->Connect(file, mirror);
            if (!salvaged.empty()) store->Salvage(std::move(salvaged));
            return store;
        } catch (const StoreFailure& failure) {
            store->DisconnectLeavingFilesAsTheyAre();
            if (failure.rowsReadWell && !fresh) salvaged = std::move(mirror);
            mirror.clear();
            // A second failure on a file we just made is not the file's fault: stop trying.
            if (!failure.damaged || fresh) return unavailable(failure.reason);
            std::string error;
            const auto moved = MoveAside(file, error);
            if (!moved) {
                Log("Preferences store damaged (" + failure.reason + "): " + error +
                    "; using an in-memory store, nothing will be saved");
                mirror = PrefsMirror();
                return nullptr;
            }
            Log("Preferences store damaged (" + failure.reason + "): moved " + file.string() + " to " +
                moved->string() + "; starting a fresh store" +
                (salvaged.empty()
                     ? std::string()
                     : " with the " + std::to_string(salvaged.size()) + " values that read well"));
        }
    }
}

bool PrefsStore::ReadOnly(const fs::path& file, PrefsMirror& into) {
    // Read-only first, so a log the last run left is read too; where even that needs room (the
    // shared-memory file), the main file as it stands.
    std::string uri = "file:";
    for (const char c : file.native()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* const hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[c & 15];
        } else {
            uri += c;
        }
    }
    for (const std::string& name : {uri + "?mode=ro", uri + "?immutable=1"}) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            name.c_str(), &raw,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
        PrefsMirror read;
        PrefsStore reader(read);
        reader.db_.reset(raw);
        if (rc != SQLITE_OK) continue;
        try {
            reader.Load(read);
        } catch (const StoreFailure&) {
            continue;
        }
        into = std::move(read);
        return true;
    }
    return false;
}

void PrefsStore::Salvage(PrefsMirror values) {
    mirror_ = std::move(values);
    Persisted(WriteAll(), "save the values that read well");
}

void PrefsStore::DisconnectLeavingFilesAsTheyAre() {
    // Closing the last connection normally folds the log into the main file and deletes it; a
    // damaged store is moved aside as found, so whoever looks at it later sees what went wrong.
    if (db_) {
        int keep = 1;
        sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    Disconnect();
}

void PrefsStore::Recover(const std::string& reason) {
    // The mirror is the only intact copy left: it goes into the fresh file, and stays the game's
    // whatever becomes of the file.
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
            PrefsMirror unused;  // what the fresh file holds: nothing the mirror lacks
            Connect(file_, unused);
            if (WriteAll() == SQLITE_OK) {
                unsaved_ = false;
                return;
            }
            Log("Preferences store " + file_.string() + ": could not save into the fresh store (" +
                SqlError(db_.get(), sqlite3_errcode(db_.get())) + "); using an in-memory store");
        } catch (const StoreFailure& failure) {
            Log("Preferences store " + file_.string() + " cannot be used (" + failure.reason +
                "); using an in-memory store, nothing more will be saved");
        }
    }
    Disconnect();
    file_.clear();
    unsaved_ = false;
}

void PrefsStore::SaveBeforeClosing() {
    if (!db_ || !unsaved_) return;
    // The checkpoint thread's connection goes first: a log no other connection has open can be
    // cut to nothing, which is what closing would have freed anyway.
    sqlite3_wal_hook(db_.get(), nullptr, nullptr);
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

}  // namespace qv
