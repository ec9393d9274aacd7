// The last save at quit: a store that cannot be written then ends the run with a message and a
// failing exit status, never an abort, whether the lock is held elsewhere or the disk fails.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/game.h"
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

constexpr const char* kTuning =
    "tap bntEditar\n"
    "tap Suspensao\n"
    "slide SetFrontSuspension 0.2\n";

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Opens the file afresh, so the answer is what reached the disk and not what a running game holds
// in memory. A result of -1 means the key is absent. Call it only once locks and injected faults
// are gone.
float StoredFront(const fs::path& file) {
  return SqlitePrefStore::Open(file)->GetFloat("FrontSuspensionsDistance_0_0", -1.0f);
}

TEST(QuitSave, TheBinaryEndsWithStatus3AndOneMessageWhileAnotherProcessHoldsTheLock) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  // Opened and dropped at once, so that the store file is already there when the second connection
  // locks it.
  SqlitePrefStore::Open(store).reset();
  WriteBytes(dir / "tune.txt", kTuning);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes SQLite's write lock right away, without waiting for a first write, and keeps
  // it until the ROLLBACK.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string cmd = std::string("'") + SLAMMED_BINARY + "' --prefs '" + store.string() + "' --script '" +
                          (dir / "tune.txt").string() + "' >/dev/null 2>'" + (dir / "err.txt").string() + "'";
  // std::system returns only when the binary has ended, so the lock is held for its whole run,
  // retries at quit included.
  const int raw = std::system(cmd.c_str());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  const std::string err = ReadBytes(dir / "err.txt");
  // An abort shows up either as a signal, which fails here, or as a shell status such as 134 (128
  // + 6), which fails the next check.
  ASSERT_TRUE(WIFEXITED(raw)) << "status " << raw << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(raw), Game::kUnsavedExitStatus) << err;
  EXPECT_EQ(Occurrences(err, "preference commit:"), 1u) << err;
  EXPECT_EQ(Occurrences(err, "not saved at quit"), 1u) << err;
  EXPECT_EQ(Occurrences(err, "terminate"), 0u) << err;
  EXPECT_EQ(StoredFront(store), -1.0f);  // nothing reached the file, and it still opens
}

// A full disk and persistent write errors, injected below SQLite in this process.
TEST(QuitSave, TheGameReportsAFailingDiskOnceAndItsTeardownDoesNotThrow) {
  // The two codes stand for different failures, a full disk and a failed write, and both must end
  // in the same messages.
  const FaultPlan faults[] = {{.failWrites = true, .writeError = SQLITE_FULL},
                              {.failWrites = true, .writeError = SQLITE_IOERR_WRITE}};
  for (const FaultPlan& fault : faults) {
    SCOPED_TRACE(fault.writeError);
    TempDir dir;
    const fs::path store = dir / "prefs.sqlite3";
    // Declared outside the inner block, as is the log, so both outlive the game and whatever its
    // destructor writes or logs is still covered.
    FaultVfs vfs;
    CapturingLogSink log;
    {
      GameOptions options;
      options.prefs = store;
      Game game(std::move(options));
      // Set only after the constructor, so the store opens normally and the faults hit just the
      // writes that follow.
      vfs.Set(fault);
      std::istringstream in(kTuning);
      std::ostringstream out;
      EXPECT_EQ(Console(game.GetWorld(), out, game.Hooks()).Run(in), 0) << out.str();
      EXPECT_FALSE(game.SaveAtQuit(std::chrono::milliseconds(100)));
    }
    EXPECT_EQ(log.CountContaining("preference commit:"), 1u) << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(log.CountContaining("not saved at quit"), 1u);
    EXPECT_EQ(log.CountContaining("closed after"), 0u);  // the loss was told once, at quit
    // The faults are cleared first because StoredFront opens the store through SQLite again.
    vfs.Set({});
    EXPECT_NE(StoredFront(store), 0.2f);
  }
}

TEST(QuitSave, ALockReleasedWhileTheLastSaveRetriesLosesNothing) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  CapturingLogSink log;
  {
    GameOptions options;
    options.prefs = store;
    Game game(std::move(options));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::istringstream in(kTuning);
    std::ostringstream out;
    Console(game.GetWorld(), out, game.Hooks()).Run(in);
    // The holder lets go a moment into the last save's retries.
    game.GetWorld().Prefs().Save();
    // Started after the Save above, so that save still meets the lock, and the 200 ms run while
    // SaveAtQuit is at work.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(game.SaveAtQuit());
    // The thread uses `other`, so it must finish before the connection is closed. Destroying a
    // thread that was not joined would also end the process.
    release.join();
    sqlite3_close(other);
  }
  // The commit failure is reported once however many retries follow, and the later success gets a
  // line of its own.
  EXPECT_EQ(log.CountContaining("preference commit:"), 1u) << ::testing::PrintToString(log.Texts());
  EXPECT_EQ(log.CountContaining("saved at quit after"), 1u);
  EXPECT_EQ(StoredFront(store), 0.2f);
}

}  // namespace
}  // namespace slammed
