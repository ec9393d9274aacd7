// Reads and writes of the preference stores: in memory, SQLite committed per frame, plain SQLite per call.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "slammed-bench-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path File() const { return path_ / "prefs.sqlite3"; }

 private:
  fs::path path_;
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
