// What the SQLite store guarantees about its file: per-frame commits, crashes, damaged files, failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

namespace fs = std::filesystem;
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

// A VFS over the default one that kills the process just before its Nth write to any file, so
// a crash can be put at every point of opening and committing in turn.
namespace killing_vfs {

sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs vfs;
int writes_left = 0;

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // the default VFS's file, right behind this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

template <typename Method, Method sqlite3_io_methods::*member>
struct Forward;
template <typename R, typename... Args, R (*sqlite3_io_methods::*member)(sqlite3_file*, Args...)>
struct Forward<R (*)(sqlite3_file*, Args...), member> {
  static R Call(sqlite3_file* f, Args... args) { return (Real(f)->pMethods->*member)(Real(f), args...); }
};
// A method the default VFS lacks stays missing, so SQLite never takes it for supported.
#define SLAMMED_FORWARD(name) \
  methods.name = real->name ? Forward<decltype(sqlite3_io_methods::name), &sqlite3_io_methods::name>::Call : nullptr

int Write(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
  if (--writes_left == 0) raise(SIGKILL);
  return Real(f)->pMethods->xWrite(Real(f), data, size, offset);
}

// The default VFS gives different files different method tables; each gets its forwarding twin.
struct Twin {
  const sqlite3_io_methods* real = nullptr;
  sqlite3_io_methods ours{};
};
Twin twins[8];

const sqlite3_io_methods* TwinOf(const sqlite3_io_methods* real) {
  for (Twin& twin : twins) {
    if (twin.real == real) return &twin.ours;
    if (twin.real) continue;
    twin.real = real;
    sqlite3_io_methods& methods = twin.ours;
    methods.iVersion = real->iVersion;
    SLAMMED_FORWARD(xClose);
    SLAMMED_FORWARD(xRead);
    methods.xWrite = Write;
    SLAMMED_FORWARD(xTruncate);
    SLAMMED_FORWARD(xSync);
    SLAMMED_FORWARD(xFileSize);
    SLAMMED_FORWARD(xLock);
    SLAMMED_FORWARD(xUnlock);
    SLAMMED_FORWARD(xCheckReservedLock);
    SLAMMED_FORWARD(xFileControl);
    SLAMMED_FORWARD(xSectorSize);
    SLAMMED_FORWARD(xDeviceCharacteristics);
    SLAMMED_FORWARD(xShmMap);
    SLAMMED_FORWARD(xShmLock);
    SLAMMED_FORWARD(xShmBarrier);
    SLAMMED_FORWARD(xShmUnmap);
    SLAMMED_FORWARD(xFetch);
    SLAMMED_FORWARD(xUnfetch);
    return &methods;
  }
  _exit(5);  // more method tables than this shim expects
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  const int rc = real_vfs->xOpen(real_vfs, name, file->real, flags, out_flags);
  file->base.pMethods = file->real->pMethods ? TwinOf(file->real->pMethods) : nullptr;
  return rc;
}
#undef SLAMMED_FORWARD

// Makes the shim the default VFS of this (child) process.
void Install(int kill_at_write) {
  real_vfs = sqlite3_vfs_find(nullptr);
  vfs = *real_vfs;
  vfs.zName = "slammed-killing";
  vfs.szOsFile = static_cast<int>(sizeof(File)) + real_vfs->szOsFile;
  vfs.xOpen = Open;
  writes_left = kill_at_write;
  if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) _exit(6);
}

}  // namespace killing_vfs

TEST(SqlitePrefStore, AWriterKilledAtAnyWriteLeavesOneWholeCommittedFrame) {
  // Each run dies one write later, through opening a new file and the first frames' commits.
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
      killing_vfs::Install(kill_at);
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

    // A file cut off while it was being created reads as unreadable and starts empty.
    CapturingLogSink log;
    const Entries on_disk = OnDisk(file);
    // Every commit that returned is kept; the one in flight may have landed, but only whole.
    if (on_disk == FrameEntries(last_committed + 1)) continue;
    if (last_committed == 0) {
      EXPECT_EQ(on_disk, Entries{});
    } else {
      EXPECT_EQ(on_disk, FrameEntries(last_committed));
      EXPECT_EQ(log.Lines().size(), 0u);
    }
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

const UnreadableCase kUnreadable[] = {
    {"garbage bytes",
     [](const fs::path& f) { WriteBytes(f, std::string("this is not a preference store\n\x01\xff\x00\x7f", 36)); }},
    {"zero-length file", [](const fs::path& f) { WriteBytes(f, ""); }},
    {"SQLite header then garbage",
     [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\xa5')); }},
    {"database without a prefs table", [](const fs::path& f) { MakeDb(f, "CREATE TABLE other(x); INSERT INTO other VALUES (1)"); }},
    {"prefs table of another shape", [](const fs::path& f) { MakeDb(f, "CREATE TABLE prefs(name TEXT, data)"); }},
    {"prefs is a view",
     [](const fs::path& f) { MakeDb(f, "CREATE VIEW prefs AS SELECT X'6b' AS key, 0 AS kind, 1 AS value"); }},
    {"truncated store", MakeTruncatedStore},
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

}  // namespace
}  // namespace slammed
