#pragma once
/// GTXTManager: the process-wide owner of the text-table storages. `Init` loads the localised
/// string store once per process, from the table of the system's language; every screen with
/// localised text calls it when created, and only the first call does the work. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "localisation/GTXTStorage.h"

class GTXTManager {
  public:
    /// File extension of packed text tables; resource paths are written without it.
    inline static const std::string TXT_EXTENSION = ".xtxt";

    /// The single manager, created on first call and kept to the end of the process.
    static GTXTManager& GetInstance();

    /// On its first call: chooses the language, reads "loc/loc_" + language name into a new
    /// GTXTStorageLoc (which becomes GTXTStorageLoc::Instance) and keeps it. Later calls return at
    /// once, also after a failed first load: a table that cannot be read throws from that first
    /// call only, and the store never becomes Instance.
    void Init();

    /// Forgets the manager, its storages and the chosen language, as a new process starts: for
    /// code that runs several games in one process, such as a test program's cases. Leaves no
    /// `GTXTStorageLoc::Instance`.
    static void Reset();

    /// Storage class -> storage. Absent until `Init` first runs; its presence marks the manager
    /// as initialised.
    std::optional<std::unordered_map<std::type_index, std::unique_ptr<g::txt::GTXTStorage>>> mDataDic;

  private:
    GTXTManager() = default;
    inline static std::unique_ptr<GTXTManager> mInstance;
};
