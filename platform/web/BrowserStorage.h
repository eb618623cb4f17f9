#pragma once
/// The data folder in the browser: an IndexedDB-backed folder (Emscripten's IDBFS) mounted at
/// `kDataFolder`. Its files live in memory while the game runs; `Load` copies the stored ones in
/// before the game starts and `SyncIfChanged` writes them back after a frame that changed any
/// (a batch of preference writes is one frame's). Without storage (a private window that refuses
/// IndexedDB) the folder stays in memory for the run, said in one log line.
#include <functional>
#include <string>

namespace qv::web {

inline constexpr const char* kDataFolder = "/data";

class BrowserStorage {
  public:
    /// Mounts the folder and loads what the browser stored; calls `ready(true)` once done, or
    /// `ready(false)` when the browser gives no storage.
    static void Load(std::function<void(bool stored)> ready);
    /// Writes the folder back when a file in it changed since the last write (one write at a
    /// time; a change during a write is written after it).
    static void SyncIfChanged();
    /// Writes the folder back now, whatever changed (the page is being hidden or closed).
    static void SyncNow();
    /// True when the last write back has finished.
    static bool Idle();
};

}  // namespace qv::web
