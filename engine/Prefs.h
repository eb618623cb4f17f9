#pragma once
/// The preferences store: persistent key -> int, float or text values that outlive the process.
/// Reads come from an in-memory mirror; a write is committed to the store file before the call
/// returns, so it survives a crash or kill of the game (a power loss may undo the last writes but
/// never corrupts the store). A damaged store file is moved aside with one log line and a fresh
/// one is made with the rows that still read well; a store that cannot be opened at all (also a
/// `prefs.db` that is a symbolic link, which is never followed) degrades to memory with one log
/// line. A failed write frees the log's space and is tried once more; a change that still could
/// not be saved is kept in memory and saved with the next write that succeeds, or at Close. No call
/// throws for a store problem: the game never stops over its preferences.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class PrefsStore;

class Prefs {
  public:
    enum class Kind { Int, Float, Text };

    /// One stored value; only the field matching `kind` is meaningful.
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        int intValue = 0;
        float floatValue = 0;
        std::string textValue;
    };

    /// The process's store. Until OpenFile or OpenMemory is called it is an empty in-memory store.
    /// The reference stays valid for the whole process: opening another store swaps its contents.
    static Prefs& Get();
    /// Opens (or creates, with its parent folder) the SQLite store `file` and makes it the
    /// process's store; the previous store is closed first. Never throws: a damaged file is moved
    /// aside to `<file>.damaged-...` and a fresh one used; an unusable location falls back to an
    /// in-memory store. One process should own a store file at a time (the mirror is not
    /// refreshed from other writers).
    static void OpenFile(const std::filesystem::path& file);
    /// Replaces the process's store with a fresh, empty in-memory one (tests, headless runs).
    static void OpenMemory();
    /// Closes the store file at the end of a run: what could not be saved earlier (a full disk)
    /// is written now, or logged as lost. The process's store is then an empty in-memory one.
    static void Close();

    /// The value under `key`, or `def` when the key is absent or holds another kind.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    /// Stores `value` under `key`, replacing a value of any kind. Committed before returning;
    /// a failure to persist is logged and the value still holds for this run.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    /// Stores every entry (each under its key, of its kind) in one committed transaction, so a
    /// crash or kill leaves all of them in the store or none: for values that are only valid
    /// together (a value and its digest). Same failure rules as SetInt.
    void SetAll(const std::vector<Entry>& entries);
    /// Entries for SetAll.
    static Entry IntEntry(std::string key, int value);
    static Entry FloatEntry(std::string key, float value);
    static Entry TextEntry(std::string key, std::string value);

    /// Whether `key` holds a value of any kind.
    bool HasKey(const std::string& key) const;
    /// Removes `key` (nothing happens if absent).
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();

    /// Every entry, sorted by key (byte order).
    std::vector<Entry> All() const;
    /// The store file in use, or an empty path for an in-memory store (also after a fallback).
    std::filesystem::path File() const;

    /// One entry as the line `key kind value` (kind `int`, `float` or `text`; floats in their
    /// shortest round-trip form). Backslash, newline and carriage return in key or text are
    /// written as `\\`, `\n`, `\r` so that every entry stays one line.
    static std::string FormatEntry(const Entry& entry);
    /// The shortest text that reads back as exactly `value` ("0.1", "1e+20", "nan", "inf").
    static std::string FormatFloat(float value);
    /// `int`, `float` or `text`.
    static const char* KindName(Kind kind);

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    ~Prefs();

  private:
    Prefs();
    const Entry* Find(const std::string& key) const;
    void Put(const std::string& key, Entry value);

    // Guards the rest: the game calls from the frame loop, but a worker thread reading a setting
    // must not race a write or a store swap.
    mutable std::mutex mutex_;
    // Every value, by key; what reads come from. Declared before store_, which saves from it as
    // it closes.
    std::unordered_map<std::string, Entry> mirror_;
    std::unique_ptr<PrefsStore> store_;  // the file the mirror is saved to; null in memory
};

}  // namespace qv
