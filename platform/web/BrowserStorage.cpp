/*
 * Keeps a folder of the in-memory file system in the browser's IndexedDB. Load mounts it and
 * starts an asynchronous read, which ends in QuorvelStorageLoaded and the caller's callback. After
 * that SyncIfChanged compares fingerprints and has WriteStorage copy the folder back, one write at
 * a time. Until a load succeeds, both sync calls do nothing.
 */
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/Log.h"

namespace qv::web {
namespace {

std::function<void(bool)>& Ready() {
    static std::function<void(bool)> ready;
    return ready;
}

// A fingerprint of the folder's files (names, sizes, change times): a write of any changes it.
std::string Fingerprint() {
    std::string print;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDataFolder, ec)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue;
        print += entry.path().filename().string() + ":" + std::to_string(st.st_size) + ":" +
                 std::to_string(st.st_mtime) + ":" + std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    return print;
}

std::string& LastWritten() {
    static std::string print;
    return print;
}

bool& StorageWorks() {
    static bool works = false;
    return works;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void QuorvelStorageLoaded(int ok) {
    StorageWorks() = ok != 0;
    if (!ok) Log("No browser storage (a private window?): preferences live in memory for this run");
    // Must follow the load, so the files just read in do not count as a change.
    LastWritten() = Fingerprint();
    if (Ready()) Ready()(ok != 0);
}

// clang-format off
EM_JS(void, MountStorage, (const char* folderName), {
    var folder = UTF8ToString(folderName);
    FS.mkdir(folder);
    Module.quorvelSync = {busy: false, again: false};
    // Emscripten's IndexedDB folder ends the program when the browser has no IndexedDB at all.
    var hasDatabase = false;
    try {
        hasDatabase = typeof indexedDB !== "undefined" && !!indexedDB;
    } catch (e) {
    }
    if (!hasDatabase) {
        Module._QuorvelStorageLoaded(0);
        return;
    }
    try {
        FS.mount(IDBFS, {}, folder);
        // True copies from the database into memory; WriteStorage passes false for the other way.
        // A failed read still reports back, so `ready` is called either way.
        FS.syncfs(true, function(error) { Module._QuorvelStorageLoaded(error ? 0 : 1); });
    } catch (e) {
        Module._QuorvelStorageLoaded(0);
    }
});

EM_JS(void, WriteStorage, (), {
    var sync = Module.quorvelSync;
    if (sync.busy) { sync.again = true; return; }
    var write = function() {
        sync.busy = true;
        FS.syncfs(false, function(error) {
            if (error) console.warn("Preferences not stored in the browser: " + error);
            sync.busy = false;
            if (sync.again) { sync.again = false; write(); }
        });
    };
    write();
});

// Answers 0 until MountStorage has made the sync record, and while a write runs or another is due.
EM_JS(int, StorageIdle, (), {
    var sync = Module.quorvelSync;
    return sync && !sync.busy && !sync.again ? 1 : 0;
});
// clang-format on

void BrowserStorage::Load(std::function<void(bool stored)> ready) {
    Ready() = std::move(ready);
    MountStorage(kDataFolder);
}

void BrowserStorage::SyncNow() {
    if (!StorageWorks()) return;
    // Taken before the write starts, so a file changed while it runs differs from this print and
    // is caught by the next SyncIfChanged.
    LastWritten() = Fingerprint();
    WriteStorage();
}

void BrowserStorage::SyncIfChanged() {
    if (StorageWorks() && Fingerprint() != LastWritten()) SyncNow();
}

bool BrowserStorage::Idle() {
    return StorageIdle() != 0;
}

}  // namespace qv::web

extern "C" EMSCRIPTEN_KEEPALIVE void QuorvelStoreNow() {
    qv::web::BrowserStorage::SyncNow();
}

/// For the page (and its test): 1 once every write back has finished.
extern "C" EMSCRIPTEN_KEEPALIVE int QuorvelStorageIdle() {
    return qv::web::BrowserStorage::Idle() ? 1 : 0;
}
