// What the SQLite store guarantees about its file: per-frame commits, crashes, damaged files, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/prefs/fault_vfs.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

namespace fs = std::filesystem;
using slammed::testing::FaultPlan;
using slammed::testing::FaultVfs;
using slammed::testing::ReadBytes;
using slammed::testing::TempDir;
using slammed::testing::WriteBytes;
using Entries = std::map<std::string, PrefValue>;

PrefValue Int(std::int32_t v) { return PrefValue(std::in_place_type<std::int32_t>, v); }
PrefValue Float(float v) { return PrefValue(std::in_place_type<float>, v); }
PrefValue Text(std::string v) { return PrefValue(std::in_place_type<std::string>, std::move(v)); }

Entries AllOf(const PrefStore& store) {
  Entries out;
  store.ForEach("", [&](const std::string& key, const PrefValue& value) { out.emplace(key, value); });
  return out;
}

// What a fresh open of the file sees, which is what is on disk.
Entries OnDisk(const fs::path& file) { return AllOf(*SqlitePrefStore::Open(file)); }

fs::path Suffixed(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

bool Taken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// A plain SQLite connection, for files the store did not write and for holding locks.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error(sql + ": " + message);
    }
  }
  // The first column of the first row, as text.
  std::string One(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(statement, 0)) out = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

void MakeDb(const fs::path& file, const std::string& sql) { RawDb(file).Exec(sql); }

TEST(SqlitePrefStore, CommitPutsTheFrameOnDiskAndNothingReachesItBefore) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  auto store = SqlitePrefStore::Open(file);
  store->SetInt("a", 1);
  store->SetString("t", "x");
  EXPECT_EQ(OnDisk(file), Entries{});
  store->Commit();
  EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(1)}, {"t", Text("x")}}));

  store->SetInt("a", 2);
  store->DeleteKey("t");
  store->SetFloat("f", 0.5f);
  EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(1)}, {"t", Text("x")}}));
  store->Commit();
  EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(2)}, {"f", Float(0.5f)}}));

  // Closing commits what the last frame left pending.
  store->SetInt("late", 3);
  store.reset();
  EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(2)}, {"f", Float(0.5f)}, {"late", Int(3)}}));
}

// Keys of any bytes, loaded from the file and then outgrown in one frame: each loaded and each
// new key keeps its own entry while the index grows under the frame's pending changes. The new
// keys take the index and the entries past the size from which their blocks are mapped whole.
TEST(SqlitePrefStore, AStoreLoadedAndThenOutgrownInOneFrameKeepsEveryEntry) {
  constexpr int kKeys = 40000;
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  auto key = [](int i) { return i % 7 == 0 ? std::string("k\0", 2) + std::to_string(i) : "key" + std::to_string(i); };
  Entries expected{{"", Int(-1)}};
  {
    auto store = SqlitePrefStore::Open(file);
    store->SetInt("", -1);
    for (int i = 0; i < 300; ++i) store->SetInt(key(i), i);
  }
  for (int i = 0; i < 300; ++i) expected.emplace(key(i), Int(i));
  {
    auto store = SqlitePrefStore::Open(file);
    EXPECT_EQ(AllOf(*store), expected);
    for (int i = 0; i < 300; i += 3) {
      store->SetString(key(i), "changed");
      expected[key(i)] = Text("changed");
    }
    for (int i = 1; i < 300; i += 5) {
      store->DeleteKey(key(i));
      expected.erase(key(i));
    }
    for (int i = 300; i < kKeys; ++i) {
      store->SetFloat(key(i), static_cast<float>(i));
      expected.emplace(key(i), Float(static_cast<float>(i)));
    }
    EXPECT_EQ(store->GetString(key(3), "absent"), "changed");
    EXPECT_FALSE(store->HasKey(key(1)));
    EXPECT_EQ(store->GetFloat(key(kKeys - 1), 0.0f), static_cast<float>(kKeys - 1));
    store->Commit();
  }
  EXPECT_EQ(OnDisk(file), expected);
}

// The writer's frame `frame`: every key changes, so a frame applied in part would show.
constexpr int kKeysPerFrame = 50;
std::string Notes(int frame) { return std::string(6000, static_cast<char>('a' + frame % 26)); }
void WriteFrame(PrefStore& store, int frame) {
  for (int k = 0; k < kKeysPerFrame; ++k) store.SetInt("key" + std::to_string(k), frame);
  store.SetString("frame", "frame " + std::to_string(frame));
  store.SetString("notes", Notes(frame));  // spills over several pages
  if (frame % 2 == 0) {
    store.DeleteKey("odd");
  } else {
    store.SetInt("odd", frame);
  }
}

Entries FrameEntries(int frame) {
  Entries out;
  for (int k = 0; k < kKeysPerFrame; ++k) out.emplace("key" + std::to_string(k), Int(frame));
  out.emplace("frame", Text("frame " + std::to_string(frame)));
  out.emplace("notes", Text(Notes(frame)));
  if (frame % 2 == 1) out.emplace("odd", Int(frame));
  return out;
}

// Runs `child` in a forked process that must die of SIGKILL; the child never returns into the
// test framework.
void RunKilledChild(const std::function<void()>& child) {
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    try {
      child();
    } catch (...) {
    }
    _exit(3);  // reaching here is a failure: the child was to be killed
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST(SqlitePrefStore, AWriterKilledRightAfterACommitKeepsThatFrameAndNoneOfTheNext) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  RunKilledChild([&] {
    auto store = SqlitePrefStore::Open(file);
    WriteFrame(*store, 1);
    store->Commit();
    WriteFrame(*store, 2);
    store->Commit();
    WriteFrame(*store, 3);  // never committed
    raise(SIGKILL);
  });
  EXPECT_EQ(OnDisk(file), FrameEntries(2));
}

TEST(SqlitePrefStore, AWriterKilledAtAnyWriteLeavesOneWholeCommittedFrame) {
  // Each run dies one write later, through creating a new store and the first frames' commits.
  constexpr int kRuns = 40;
  int frames_reached = 0;
  for (int kill_at = 1; kill_at <= kRuns; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    RunKilledChild([&] {
      close(pipe_fds[0]);
      FaultVfs vfs({.killAtWrite = kill_at});
      auto store = SqlitePrefStore::Open(file);
      for (int frame = 1;; ++frame) {
        WriteFrame(*store, frame);
        store->Commit();
        if (write(pipe_fds[1], &frame, sizeof frame) != sizeof frame) _exit(4);
      }
    });
    close(pipe_fds[1]);
    int last_committed = 0;
    for (int frame; read(pipe_fds[0], &frame, sizeof frame) == sizeof frame;) last_committed = frame;
    close(pipe_fds[0]);
    frames_reached = last_committed;

    // A store cut off while it was being created is a new store: nothing is moved aside.
    CapturingLogSink log;
    const Entries on_disk = OnDisk(file);
    EXPECT_EQ(log.Lines().size(), 0u) << log.Texts()[0];
    EXPECT_FALSE(Taken(Suffixed(file, ".corrupt-1")));
    // Every commit that returned is kept; the one in flight may have landed, but only whole.
    if (on_disk == FrameEntries(last_committed + 1)) continue;
    EXPECT_EQ(on_disk, last_committed == 0 ? Entries{} : FrameEntries(last_committed));
  }
  EXPECT_GE(frames_reached, 3);  // the runs reached well into the frames
}

struct UnreadableCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// A real store cut off after its first page, as a full disk or a bad copy would leave it.
void MakeTruncatedStore(const fs::path& file) {
  {
    auto store = SqlitePrefStore::Open(file);
    for (int i = 0; i < 500; ++i) store->SetString("entry" + std::to_string(i), std::string(100, 'v'));
  }
  fs::resize_file(file, 4096);
}

// A store whose header names a schema format this SQLite does not know.
void MakeUnsupportedFormat(const fs::path& file) {
  SqlitePrefStore::Open(file)->SetInt("k", 1);
  std::string bytes = ReadBytes(file);
  bytes[47] = 9;  // the low byte of the schema format number at 44: 1 to 4 are defined
  WriteBytes(file, bytes);
}

// A flipped key makes one row sort out of place: the quick check passes it, the full one not.
void MakeKeysOutOfOrder(const fs::path& file) {
  {
    auto store = SqlitePrefStore::Open(file);
    for (int i = 100; i < 200; ++i) store->SetInt("key" + std::to_string(i), i);
  }
  std::string bytes = ReadBytes(file);
  const std::size_t at = bytes.find("key150");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 6, "key999");
  WriteBytes(file, bytes);
  EXPECT_EQ(RawDb(file).One("PRAGMA quick_check"), "ok");
}

const UnreadableCase kUnreadable[] = {
    {"garbage bytes",
     [](const fs::path& f) { WriteBytes(f, std::string("this is not a preference store\n\x01\xff\x00\x7f", 36)); }},
    {"SQLite header then garbage",
     [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\xa5')); }},
    {"database without a prefs table", [](const fs::path& f) { MakeDb(f, "CREATE TABLE other(x); INSERT INTO other VALUES (1)"); }},
    {"prefs table of another shape", [](const fs::path& f) { MakeDb(f, "CREATE TABLE prefs(name TEXT, data)"); }},
    {"prefs is a view",
     [](const fs::path& f) { MakeDb(f, "CREATE VIEW prefs AS SELECT X'6b' AS key, 0 AS kind, 1 AS value"); }},
    {"truncated store", MakeTruncatedStore},
    {"unsupported schema format", MakeUnsupportedFormat},
    {"keys out of primary-key order", MakeKeysOutOfOrder},
};

TEST(SqlitePrefStore, AnUnreadableFileIsMovedAsideWithOneWarningAndTheStoreStartsEmpty) {
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    c.make(file);
    const std::string bytes = ReadBytes(file);

    CapturingLogSink log;
    auto store = SqlitePrefStore::Open(file);
    EXPECT_EQ(AllOf(*store), Entries{});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.CountContaining(Suffixed(file, ".corrupt-1").native()), 1u) << log.Lines()[0].text;
    EXPECT_EQ(ReadBytes(Suffixed(file, ".corrupt-1")), bytes);

    // A working store is in its place.
    store->SetInt("fresh", 1);
    store.reset();
    EXPECT_EQ(OnDisk(file), (Entries{{"fresh", Int(1)}}));
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST(SqlitePrefStore, EachUnreadableFileKeepsItsOwnCorruptName) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  CapturingLogSink log;
  WriteBytes(file, "first bad file");
  SqlitePrefStore::Open(file).reset();
  WriteBytes(file, "second bad file");
  SqlitePrefStore::Open(file).reset();
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(log.CountContaining(Suffixed(file, ".corrupt-2").native()), 1u);
  EXPECT_EQ(ReadBytes(Suffixed(file, ".corrupt-1")), "first bad file");
  EXPECT_EQ(ReadBytes(Suffixed(file, ".corrupt-2")), "second bad file");
}

TEST(SqlitePrefStore, BadEntriesOfAReadableStoreAreSkippedOneWarningEach) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  {
    auto store = SqlitePrefStore::Open(file);
    store->SetInt("good", 5);
  }
  MakeDb(file,
         "INSERT INTO prefs VALUES (X'6b696e64', 9, 1);"          // unknown kind
         "INSERT INTO prefs VALUES (X'626967', 0, 4294967296);"   // int out of range
         "INSERT INTO prefs VALUES (X'666c74', 1, 'text');"       // float holding text
         "INSERT INTO prefs VALUES ('textkey', 0, 1);"            // keys not stored as bytes
         "INSERT INTO prefs VALUES (42, 0, 1);");
  CapturingLogSink log;
  auto store = SqlitePrefStore::Open(file);
  EXPECT_EQ(AllOf(*store), (Entries{{"good", Int(5)}}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 5u);
  EXPECT_FALSE(fs::exists(Suffixed(file, ".corrupt-1")));
}

// A store large enough to be read by two connections at once, from both ends: every entry comes
// back once, whatever bytes its key holds, and every bad one is told once, in key order, also
// when another process holds the write lock and one connection reads it all; damaged, it is set
// aside as a small one is.
TEST(SqlitePrefStore, ALargeStoreReadInTwoLanesKeepsEveryEntryAndTellsEachBadOneOnceInOrder) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  SqlitePrefStore::Open(file).reset();
  Entries expected;
  // Keys not stored as blobs come first, numbers before text; many of them, so the other lane
  // has been under way a while when the one going up leaves them.
  std::vector<std::string> bad = {"42", "42"};
  std::string sql = "BEGIN; INSERT INTO prefs VALUES (42, 0, 1); INSERT INTO prefs VALUES ('42', 0, 1);"
                    "INSERT INTO prefs VALUES (X'', 0, 7);";
  for (int i = 0; i < 3000; ++i) {
    bad.push_back("textkey" + std::to_string(10000 + i));
    sql += "INSERT INTO prefs VALUES ('" + bad.back() + "', 0, 1);";
  }
  const std::size_t blobs_from = bad.size();
  expected.emplace("", Int(7));
  for (int i = 0; i < 9000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%05d", i);
    // The high half of the byte range sorts after 'k', and NUL before everything.
    const std::string hex = i % 50 == 0 ? "FF" : i % 77 == 0 ? "00" : "";
    const std::string stored = (hex == "FF" ? "\xff" : hex == "00" ? std::string(1, '\0') : "") + key;
    const std::string blob = "X'" + hex + [&] {
      std::string out;
      for (char c : std::string(key)) out += "0123456789ABCDEF"[(c >> 4) & 0xf], out += "0123456789ABCDEF"[c & 0xf];
      return out;
    }() + "'";
    if (i % 37 == 5 && hex.empty()) {
      sql += "INSERT INTO prefs VALUES (" + blob + ", 9, 1);";
      bad.push_back(stored);
    } else {
      sql += "INSERT INTO prefs VALUES (" + blob + ", 2, X'" + std::string(80, 'A') + "');";
      expected.emplace(stored, Text(std::string(40, '\xaa')));
    }
  }
  MakeDb(file, sql + "COMMIT;");
  std::sort(bad.begin() + static_cast<std::ptrdiff_t>(blobs_from), bad.end());
  ASSERT_GT(fs::file_size(file), 512u * 1024u);

  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "another process holds the write lock" : "nobody else");
    RawDb other(file);
    if (held) other.Exec("BEGIN IMMEDIATE");
    CapturingLogSink log;
    auto store = SqlitePrefStore::Open(file);
    EXPECT_EQ(AllOf(*store), expected);
    std::vector<std::string> told;
    for (const LogLine& line : log.Lines()) {
      const std::size_t from = line.text.find("skipped the entry '");
      if (from == std::string::npos) continue;
      const std::size_t start = from + std::string("skipped the entry '").size();
      told.push_back(line.text.substr(start, line.text.find("': ", start) - start));
    }
    ASSERT_EQ(told.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(told[i], bad[i]) << i;
    if (held) other.Exec("ROLLBACK");
  }

  // A page damaged near the end, where the lane going down reads first: the file is set aside.
  {
    std::string bytes = ReadBytes(file);
    const std::size_t page = bytes.size() * 4 / 5 / 4096 * 4096;
    for (std::size_t i = 0; i < 64; ++i) bytes[page + i] = static_cast<char>(0xde + i);
    WriteBytes(file, bytes);
    CapturingLogSink log;
    auto store = SqlitePrefStore::Open(file);
    EXPECT_EQ(AllOf(*store), Entries{});
    EXPECT_EQ(log.CountContaining("could not be read"), 1u) << ::testing::PrintToString(log.Texts());
    EXPECT_TRUE(fs::exists(Suffixed(file, ".corrupt-1")));
  }
}

TEST(SqlitePrefStore, AnUnusableLocationIsAnError) {
  TempDir dir;
  WriteBytes(dir / "plain-file", "x");
  fs::create_directory(dir / "a-directory");
  const fs::path cases[] = {dir / "missing" / "prefs.sqlite3", dir / "plain-file" / "prefs.sqlite3",
                            dir / "a-directory"};
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file);
    EXPECT_THROW(SqlitePrefStore::Open(file), PrefStoreError);
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_empty(dir / "a-directory"));
}

TEST(SqlitePrefStore, AFailedCommitKeepsTheFramePendingForTheNextCommit) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  auto store = SqlitePrefStore::Open(file);
  store->SetInt("a", 1);
  store->Commit();

  {
    RawDb other(file);
    other.Exec("BEGIN IMMEDIATE");  // holds the write lock: the store cannot commit
    store->SetInt("a", 2);
    store->SetString("b", "x");
    EXPECT_THROW(store->Commit(), PrefStoreError);
    EXPECT_EQ(AllOf(*store), (Entries{{"a", Int(2)}, {"b", Text("x")}}));
    EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(1)}}));
    other.Exec("ROLLBACK");
  }

  store->SetFloat("c", 1.5f);
  store->Commit();
  EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(2)}, {"b", Text("x")}, {"c", Float(1.5f)}}));
}

TEST(SqlitePrefStore, AnEmptyFileOrADatabaseWithNothingInItIsANewStore) {
  const UnreadableCase cases[] = {
      {"zero-length file", [](const fs::path& f) { WriteBytes(f, ""); }},
      {"database with no table", [](const fs::path& f) { MakeDb(f, "PRAGMA user_version = 7"); }},
      {"WAL database with no table", [](const fs::path& f) { MakeDb(f, "PRAGMA journal_mode=WAL; PRAGMA user_version = 7"); }},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    c.make(file);
    CapturingLogSink log;
    auto store = SqlitePrefStore::Open(file);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_FALSE(Taken(Suffixed(file, ".corrupt-1")));
    store->SetInt("k", 1);
    store.reset();
    EXPECT_EQ(OnDisk(file), (Entries{{"k", Int(1)}}));
  }
}

// Another program deletes, replaces or cuts the file while the game runs.
const UnreadableCase kReplaced[] = {
    {"was deleted", [](const fs::path& f) { fs::remove(f); }},
    {"was replaced by another file",
     [](const fs::path& f) {
       const fs::path other = Suffixed(f, ".other");
       SqlitePrefStore::Open(other)->SetInt("theirs", 1);
       fs::rename(other, f);
     }},
    {"was replaced by another file", [](const fs::path& f) {
       const fs::path other = Suffixed(f, ".other");
       WriteBytes(other, "not a store at all");
       fs::rename(other, f);
     }},
    {"was cut short", [](const fs::path& f) { fs::resize_file(f, 0); }},
    {"was cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
};

TEST(SqlitePrefStore, AFileDeletedReplacedOrCutShortWhileRunningIsWrittenAgainWholeFromMemory) {
  for (const UnreadableCase& c : kReplaced) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    Entries expected;
    CapturingLogSink log;
    auto store = SqlitePrefStore::Open(file);
    for (int i = 0; i < 300; ++i) {
      store->SetString("entry" + std::to_string(i), std::string(200, 'a' + i % 26));
      expected.emplace("entry" + std::to_string(i), Text(std::string(200, 'a' + i % 26)));
    }
    store->Commit();
    RawDb(file).Exec("PRAGMA wal_checkpoint");  // so the store's pages are in the file itself
    store->Commit();

    c.make(file);
    store->Commit();  // even with nothing pending, the frame's end looks at the file
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.CountContaining(std::string(c.name) + " while the game ran; wrote its 300 entries again"), 1u)
        << log.Lines()[0].text;
    store->SetInt("after", 1);
    store->Commit();
    expected.emplace("after", Int(1));
    store.reset();
    EXPECT_EQ(log.Lines().size(), 1u);

    EXPECT_EQ(RawDb(file).One("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(OnDisk(file), expected);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(Taken(Suffixed(file, ".corrupt-1")));
    EXPECT_FALSE(Taken(Suffixed(file, ".new")));
  }
}

TEST(SqlitePrefStore, AReplacedFileFoundAfterAKillKeepsNoLogOfTheOldOne) {
  // Killed right after writing the new store, the next start finds it whole and alone.
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  RunKilledChild([&] {
    auto store = SqlitePrefStore::Open(file);
    WriteFrame(*store, 1);
    store->Commit();
    const fs::path other = Suffixed(file, ".other");
    SqlitePrefStore::Open(other)->SetInt("theirs", 1);
    fs::rename(other, file);
    WriteFrame(*store, 2);
    store->Commit();
    raise(SIGKILL);
  });
  CapturingLogSink log;
  EXPECT_EQ(OnDisk(file), FrameEntries(2));
  EXPECT_EQ(log.Lines().size(), 0u);
}

struct SaveFault {
  const char* name;
  FaultPlan plan;  // when the lock case leaves it empty, another connection holds the lock
};

const SaveFault kSaveFaults[] = {
    {"another process holds the lock", {}},
    {"full disk", {.failWrites = true, .writeError = SQLITE_FULL}},
    {"persistent write errors", {.failWrites = true, .writeError = SQLITE_IOERR_WRITE}},
};

TEST(SqlitePrefStore, FailingSavesAreLoggedOnceThenCountedAndTheLastSaveSaysWhatWasLost) {
  for (const SaveFault& c : kSaveFaults) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    FaultVfs vfs;
    auto store = SqlitePrefStore::Open(file);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());

    CapturingLogSink log;
    std::unique_ptr<RawDb> holder;
    if (c.plan.failWrites) {
      vfs.Set(c.plan);
    } else {
      holder = std::make_unique<RawDb>(file);
      holder->Exec("BEGIN IMMEDIATE");
    }
    for (int frame = 0; frame < 50; ++frame) {
      store->SetInt("a", 2 + frame);
      EXPECT_FALSE(store->Save());
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(store->FailedSaves(), 50u);

    EXPECT_FALSE(store->SaveAtQuit(std::chrono::milliseconds(120)));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.CountContaining("not saved at quit"), 1u);
    EXPECT_EQ(log.CountContaining("51 failed saves in a row"), 1u) << log.Lines()[1].text;
    EXPECT_FALSE(store->Save());  // the loss is reported: later saves add nothing
    EXPECT_EQ(log.Lines().size(), 2u);

    // Once the fault clears, the next save writes everything and says so.
    vfs.Set({});
    holder.reset();
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(log.CountContaining("saved again after 52 failed saves"), 1u);
    EXPECT_EQ(OnDisk(file), (Entries{{"a", Int(51)}}));

    // A run of failures nothing reported is counted when the store closes.
    vfs.Set(c.plan.failWrites ? c.plan : FaultPlan{.failWrites = true});
    store->SetInt("a", 99);
    EXPECT_FALSE(store->Save());
    log.Clear();
    store.reset();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.CountContaining("closed after 2 failed saves in a row"), 1u) << log.Lines()[0].text;
  }
}

TEST(SqlitePrefStore, AStoreWhoseHeaderForbidsWritingIsMovedAsideAndItsEntriesGoOnInANewOne) {
  // The read format version: 1 a rollback-journal file (opening it switches its journal), 2 WAL.
  for (const char read_version : {1, 2}) {
  SCOPED_TRACE(static_cast<int>(read_version));
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  SqlitePrefStore::Open(file)->SetInt("kept", 4);
  std::string bytes = ReadBytes(file);
  bytes[18] = 3;  // the write format version: SQLite reads such a file but will not write it
  bytes[19] = read_version;
  WriteBytes(file, bytes);

  CapturingLogSink log;
  auto store = SqlitePrefStore::Open(file);
  EXPECT_TRUE(store->Saves());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.CountContaining("wrote its 1 entries to a new store"), 1u) << log.Lines()[0].text;
  EXPECT_EQ(ReadBytes(Suffixed(file, ".corrupt-1")), bytes);
  store->SetInt("new", 1);
  store.reset();
  EXPECT_EQ(OnDisk(file), (Entries{{"kept", Int(4)}, {"new", Int(1)}}));
  }
}

TEST(SqlitePrefStore, AStoreThatCannotBeWrittenStartsFromWhatItHoldsAndSavesNothing) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  SqlitePrefStore::Open(file)->SetInt("kept", 4);
  const std::string bytes = ReadBytes(file);

  // A full disk: no room for the log or its shared memory.
  FaultVfs vfs({.failWrites = true, .failShm = true});
  CapturingLogSink log;
  auto store = SqlitePrefStore::Open(file);
  EXPECT_FALSE(store->Saves());
  EXPECT_EQ(AllOf(*store), (Entries{{"kept", Int(4)}})) << ::testing::PrintToString(log.Texts());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.CountContaining("nothing will be saved"), 1u) << log.Lines()[0].text;

  store->SetInt("kept", 5);
  store->SetInt("new", 1);
  EXPECT_TRUE(store->Save());  // nothing to retry: the player was told
  EXPECT_EQ(store->GetInt("kept", 0), 5);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(store->SaveAtQuit(std::chrono::milliseconds(0)));
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.CountContaining("2 preference changes were not saved"), 1u) << log.Lines()[1].text;
  store.reset();
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(ReadBytes(file), bytes);
  EXPECT_FALSE(Taken(Suffixed(file, ".corrupt-1")));

  // No store yet and no room for one: the game runs on defaults.
  log.Clear();
  const fs::path fresh = dir / "fresh.sqlite3";
  store = SqlitePrefStore::Open(fresh);
  EXPECT_FALSE(store->Saves());
  EXPECT_EQ(AllOf(*store), Entries{});
  EXPECT_EQ(log.CountContaining("nothing will be saved"), 1u);
  store.reset();
  EXPECT_FALSE(Taken(fresh));
  EXPECT_FALSE(Taken(Suffixed(fresh, ".new")));
}

}  // namespace
}  // namespace slammed
