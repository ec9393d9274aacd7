// Reads and writes of the preference stores beside a std::unordered_map, opening, and frame costs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "bench_dir.h"
#include "counting_allocator.h"
#include "persistence/stored_keys.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace slammed {
namespace {

namespace fs = std::filesystem;

// A store about the size a player's save grows to: per-car float tuning entries.
constexpr int kKeys = 512;
// Writes in one simulated frame, the benchmark's argument: 50 is far more than a frame of play
// makes, so the commit's cost shows per write; 1 shows what one commit costs.
constexpr int kWritesPerFrame = 50;

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kKeys; ++i) {
      out.push_back("FrontSuspensionsDistance_" + std::to_string(i / 8) + "_" + std::to_string(i % 8));
    }
    return out;
  }();
  return keys;
}

// This benchmark's temporary directory.
class BenchDir : public bench::BenchDir {
 public:
  BenchDir() : bench::BenchDir("prefs") {}
};

void Fill(PrefStore& store) {
  for (int i = 0; i < kKeys; ++i) store.SetFloat(Keys()[i], 0.4f + static_cast<float>(i) * 1e-3f);
  store.Commit();
}

void ReadLoop(benchmark::State& state, const PrefStore& store) {
  const auto& keys = Keys();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.GetFloat(keys[i], 0.0f));
    i = (i + 1) % kKeys;
  }
}

// The game's per-car read: the key built from the name, the car and the skin, then the read, on
// the same keys as the map's.
void BM_SqliteStorePerCarRead(benchmark::State& state) {
  BenchDir dir;
  auto store = SqlitePrefStore::Open(dir.File());
  Fill(*store);
  int i = 0;
  for (auto _ : state) {
    const stored_keys::PerCarSkinKey key("FrontSuspensionsDistance_", i / 8, i % 8);
    benchmark::DoNotOptimize(store->GetFloat(key, 0.0f));
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_SqliteStorePerCarRead);

// One iteration is one write; the store commits after every `writes_per_frame` of them (0: only
// once the timing is over), as the world does at the end of a frame.
void WriteLoop(benchmark::State& state, PrefStore& store, int writes_per_frame = kWritesPerFrame) {
  const auto& keys = Keys();
  std::size_t i = 0;
  int in_frame = 0;
  float v = 0.0f;
  for (auto _ : state) {
    store.SetFloat(keys[i], v);
    v += 1e-3f;
    i = (i + 1) % kKeys;
    if (writes_per_frame > 0 && ++in_frame == writes_per_frame) {
      store.Commit();
      in_frame = 0;
    }
  }
  store.Commit();
}

// The yardstick: the same keys in a plain hash map of strings, read and written the same way.
void BM_MapRead(benchmark::State& state) {
  std::unordered_map<std::string, float> map;
  for (int i = 0; i < kKeys; ++i) map[Keys()[i]] = 0.4f + static_cast<float>(i) * 1e-3f;
  const auto& keys = Keys();
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(keys[i]);
    benchmark::DoNotOptimize(it == map.end() ? 0.0f : it->second);
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_MapRead);

void BM_MapWrite(benchmark::State& state) {
  std::unordered_map<std::string, float> map;
  for (int i = 0; i < kKeys; ++i) map[Keys()[i]] = 0.4f;
  const auto& keys = Keys();
  std::size_t i = 0;
  float v = 0.0f;
  for (auto _ : state) {
    map[keys[i]] = v;
    v += 1e-3f;
    i = (i + 1) % kKeys;
  }
  benchmark::DoNotOptimize(map);
}
BENCHMARK(BM_MapWrite);

void BM_MemoryRead(benchmark::State& state) {
  MemoryPrefStore store;
  Fill(store);
  ReadLoop(state, store);
}
BENCHMARK(BM_MemoryRead);

void BM_MemoryWrite(benchmark::State& state) {
  MemoryPrefStore store;
  Fill(store);
  WriteLoop(state, store);
}
BENCHMARK(BM_MemoryWrite);

void BM_SqliteStoreRead(benchmark::State& state) {
  BenchDir dir;
  auto store = SqlitePrefStore::Open(dir.File());
  Fill(*store);
  ReadLoop(state, *store);
}
BENCHMARK(BM_SqliteStoreRead);

void BM_SqliteStoreWrite(benchmark::State& state) {
  BenchDir dir;
  auto store = SqlitePrefStore::Open(dir.File());
  Fill(*store);
  WriteLoop(state, *store, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_SqliteStoreWrite)->ArgName("writes_per_frame")->Arg(kWritesPerFrame)->Arg(1);

// The in-frame part of a write alone: the run is one long frame, committed after the timing.
void BM_SqliteStoreWriteBeforeCommit(benchmark::State& state) {
  BenchDir dir;
  auto store = SqlitePrefStore::Open(dir.File());
  Fill(*store);
  WriteLoop(state, *store, 0);
}
BENCHMARK(BM_SqliteStoreWriteBeforeCommit);

// A store file of `entries` entries as a player's would be: per-car tuning floats, flags and
// packed colours; written once per size and reused.
fs::path StoreOf(int entries) {
  static BenchDir dir;
  static std::map<int, fs::path> made;
  if (auto it = made.find(entries); it != made.end()) return it->second;
  const fs::path file = dir.Path() / ("open-" + std::to_string(entries) + ".sqlite3");
  bench::WriteStore(file, entries);
  made.emplace(entries, file);
  return file;
}

// Opening a store as the game starts: the full integrity check, every entry into memory, the
// connection for writing. Closing is outside the timing. The second argument 0 leaves the check
// out, which shows what it adds.
void BM_SqliteStoreOpen(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const auto check = state.range(1) ? SqlitePrefStore::OpenCheck::Full : SqlitePrefStore::OpenCheck::Skip;
  const fs::path file = StoreOf(entries);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = bench::Allocations();
    auto store = SqlitePrefStore::Open(file, check);
    allocations += bench::Allocations() - before;
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["allocs_per_entry"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations()) / entries;
}
BENCHMARK(BM_SqliteStoreOpen)
    ->ArgNames({"entries", "checked"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// SQLite's full integrity check of the same files alone: what opening costs beyond reading.
void BM_IntegrityCheck(benchmark::State& state) {
  const fs::path file = StoreOf(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    if (sqlite3_step(check) != SQLITE_ROW) state.SkipWithError("integrity check failed to run");
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_IntegrityCheck)->ArgName("entries")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The store's work on the main thread for one frame of workshop play (a slider's float and a
// picked colour's text, then the frame's end), over 10 000 such frames: the percentiles are
// what a player would feel as hitches, write-ahead-log checkpoints included.
void BM_SqliteStoreWorkshopFrames(benchmark::State& state) {
  constexpr int kFrames = 10000;
  BenchDir dir;
  auto store = SqlitePrefStore::Open(dir.File());
  Fill(*store);
  const std::string colours[] = {"corCarro0_0", "corCarro1_0", "corCarro2_0", "corCarro3_0"};
  std::vector<double> micros;
  micros.reserve(kFrames);
  for (auto _ : state) {
    micros.clear();
    for (int frame = 0; frame < kFrames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      store->SetFloat(Keys()[frame % kKeys], static_cast<float>(frame) * 1e-4f);
      store->SetString(colours[frame % 4], frame % 2 ? "AM3MzD3NzEw+mpmZPgAAgD8=" : "AAAAgD8AAAAAAAAAAAAAgD8=");
      store->Save();
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double share) { return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * micros.size()))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p99.9_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_SqliteStoreWorkshopFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Plain SQLite, the store's schema and journal settings, one prepared statement per call and
// no transaction around it.
class PlainSqlite {
 public:
  explicit PlainSqlite(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("CREATE TABLE IF NOT EXISTS prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
    Prepare("SELECT kind, value FROM prefs WHERE key = ?1", &select_);
    Prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, 1, ?2)", &upsert_);
  }
  ~PlainSqlite() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }

  float GetFloat(const std::string& key, float def) {
    sqlite3_bind_blob(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    float out = def;
    if (sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_int(select_, 0) == 1 &&
        sqlite3_column_type(select_, 1) == SQLITE_FLOAT) {
      out = static_cast<float>(sqlite3_column_double(select_, 1));
    }
    sqlite3_reset(select_);
    return out;
  }

  void SetFloat(const std::string& key, float value) {
    sqlite3_bind_blob(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 2, value);
    if (sqlite3_step(upsert_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
  }

 private:
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  void Prepare(const char* sql, sqlite3_stmt** statement) {
    if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

void BM_PlainSqliteRead(benchmark::State& state) {
  BenchDir dir;
  PlainSqlite db(dir.File());
  for (int i = 0; i < kKeys; ++i) db.SetFloat(Keys()[i], 0.4f);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.GetFloat(Keys()[i], 0.0f));
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_PlainSqliteRead);

void BM_PlainSqliteWrite(benchmark::State& state) {
  BenchDir dir;
  PlainSqlite db(dir.File());
  for (int i = 0; i < kKeys; ++i) db.SetFloat(Keys()[i], 0.4f);
  std::size_t i = 0;
  float v = 0.0f;
  for (auto _ : state) {
    db.SetFloat(Keys()[i], v);
    v += 1e-3f;
    i = (i + 1) % kKeys;
  }
}
BENCHMARK(BM_PlainSqliteWrite);

}  // namespace
}  // namespace slammed
