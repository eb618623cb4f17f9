// Preferences store: a committed write to a file store (goal <= 50 us) and a mirror read
// (goal <= 100 ns). The store holds the game's own keys so the mirror has a realistic size.
#include "engine/Prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// A file store in a fresh temp folder for the life of one benchmark, removed afterwards.
class TempStore {
  public:
    explicit TempStore(const char* name)
        : dir_(fs::temp_directory_path() / ("quorvel-bench-prefs-" + std::to_string(getpid()) + "-" + name)) {
        fs::remove_all(dir_);
        qv::Prefs::OpenFile(dir_ / "prefs.db");
        qv::Prefs& p = qv::Prefs::Get();
        for (const char* key :
             {"deaths", "checkpointLevel", "counter", "Gold", "NameChanged", "PlayerLastSendedScore",
              "SystemCounter", "RateCounter", "rate_game_icon", "more_game_icon", "isPaidVersion",
              "showAdBar", "showInterstitial", "noAdCount"}) {
            p.SetInt(key, 3);
        }
        p.SetString("PlayerName", "Player");
        p.SetString("PlayerNameHash", "0123456789abcdef0123456789abcdef");
        p.SetString("SystemHash", "0123456789abcdef0123456789abcdef");
        p.SetString("SystemHash2", "0123456789abcdef0123456789abcdef");
    }
    ~TempStore() {
        qv::Prefs::OpenMemory();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

  private:
    fs::path dir_;
};

void BM_PrefsWriteIntToFile(benchmark::State& state) {
    TempStore store("write-int");
    qv::Prefs& p = qv::Prefs::Get();
    int deaths = 0;
    for (auto _ : state) p.SetInt("deaths", ++deaths);
}
BENCHMARK(BM_PrefsWriteIntToFile)->UseRealTime();

void BM_PrefsWriteTextToFile(benchmark::State& state) {
    TempStore store("write-text");
    qv::Prefs& p = qv::Prefs::Get();
    std::string hash = "0123456789abcdef0123456789abcdef";
    for (auto _ : state) {
        hash[0] = static_cast<char>('a' + (hash[0] - 'a' + 1) % 26);
        p.SetString("SystemHash", hash);
    }
}
BENCHMARK(BM_PrefsWriteTextToFile)->UseRealTime();

// The peer of a write: the same single-row upsert into the same table of a fresh file, WAL and
// synchronous=NORMAL, as a bare prepared statement in autocommit; no mirror, no checks, and
// SQLite's own checkpoints inside the commits.
void BM_SqliteRawSingleRowCommit(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-sqlite-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir / "raw.db").c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    int deaths = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, "deaths", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 3, ++deaths);
        if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("write failed");
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    fs::remove_all(dir);
}
BENCHMARK(BM_SqliteRawSingleRowCommit)->UseRealTime();

void BM_PrefsReadInt(benchmark::State& state) {
    TempStore store("read-int");
    const qv::Prefs& p = qv::Prefs::Get();
    const std::string key = "checkpointLevel";
    for (auto _ : state) benchmark::DoNotOptimize(p.GetInt(key));
}
BENCHMARK(BM_PrefsReadInt);

void BM_PrefsReadText(benchmark::State& state) {
    TempStore store("read-text");
    const qv::Prefs& p = qv::Prefs::Get();
    const std::string key = "PlayerName";
    for (auto _ : state) benchmark::DoNotOptimize(p.GetString(key, "Player"));
}
BENCHMARK(BM_PrefsReadText);

void BM_PrefsHasKeyAbsent(benchmark::State& state) {
    TempStore store("has-key");
    const qv::Prefs& p = qv::Prefs::Get();
    const std::string key = "neverWritten";
    for (auto _ : state) benchmark::DoNotOptimize(p.HasKey(key));
}
BENCHMARK(BM_PrefsHasKeyAbsent);

}  // namespace
