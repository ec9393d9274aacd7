// SqlitePrefStore: the preference store kept in an SQLite file, read from memory, written per frame.
#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/prefs/pref_slots.h"
#include "platform/prefs/pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace slammed {

// Every entry is loaded into memory when the file is opened and all reads are served from there.
// Writes change memory and mark the key; Commit() writes the marked keys in one transaction.
//
// The file on disk is always a whole store: a new one is written under a temporary name and
// renamed into place, and a store deleted, replaced or truncated behind our back is written again
// from memory the same way before the next commit, its old write-ahead log removed first.
class SqlitePrefStore : public PrefStore {
 public:
  // Opens or creates `file`; the directory is never created here. An empty file or a database
  // with nothing in it is a new store. A file that cannot be used as a store (not a database,
  // damaged, failing the integrity check, unreadable, another schema) is renamed to
  // "<file>.corrupt-<N>" with one warning and the store starts empty. A store that can be read
  // but not written (read-only file or directory, full disk) starts from what it holds, warns once
  // that nothing will be saved, and keeps changes in memory only. Throws PrefStoreError when the
  // directory is missing or `file` is not a regular file, or when the file is locked past a second.
  //
  // OpenCheck::Skip leaves out SQLite's full integrity check, so a benchmark can tell its cost;
  // the game always opens with the check.
  enum class OpenCheck { Full, Skip };
  static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& file, OpenCheck check = OpenCheck::Full);

  // Open() on a thread of its own: returns at once, so the caller can do other work while the
  // file is read. FinishOpening() waits for it, then logs and throws what Open() would have; the
  // store is used only after that (a use before waits for it the same way). Only the thread that
  // started it may finish it.
  static std::unique_ptr<SqlitePrefStore> StartOpening(const std::filesystem::path& file,
                                                       OpenCheck check = OpenCheck::Full);
  // Once the open has failed the store holds nothing and saves nothing.
  void FinishOpening();

  // One last save, reported as Save() does; never throws.
  ~SqlitePrefStore() override;

  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  std::int32_t GetInt(std::string_view key, std::int32_t def) const override;
  float GetFloat(std::string_view key, float def) const override;
  std::string GetString(std::string_view key, std::string_view def) const override;

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  std::optional<PrefValue> Find(std::string_view key) const override;
  bool ReadText(std::string_view key, std::string& out) const override;
  void ForEach(std::string_view prefix,
               const std::function<void(const std::string& key, const PrefValue& value)>& fn) const override;

  // Writes every pending change in one transaction. Throws PrefStoreError on failure and keeps
  // the changes pending, so a later Commit() retries them. A store that saves nothing drops them.
  void Commit() override;

  // A store that saves nothing reports the changes it dropped.
  bool SaveAtQuit(std::chrono::milliseconds patience = kQuitPatience) noexcept override;

  const std::filesystem::path& File() const { return file_; }
  // False when the store keeps its changes in memory only (it could not write its file).
  bool Saves() const {
    Opened();
    return writable_;
  }

 private:
  struct DatabaseCloser {
    void operator()(sqlite3* db) const noexcept;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
  };
  using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  // What identifies the file we write: a different inode or a smaller size means someone else
  // put it there.
  struct FileIdentity {
    unsigned long long device = 0, inode = 0;
    long long size = 0;
  };

  class Checkpointer;
  // The log is copied back into the file once it holds this many pages (SQLite's own default).
  static constexpr int kCheckpointPages = 1000;
  // Past this, the commit that finds it runs a checkpoint itself.
  static constexpr int kMaxLogPages = 8 * kCheckpointPages;
  static int OnLogGrown(void* store, sqlite3* db, const char* name, int pages);

  explicit SqlitePrefStore(std::filesystem::path file);

  // ForEach() without waiting for the open, for the open itself; and all of it, in key order.
  void EachEntry(std::string_view prefix,
                 const std::function<void(const std::string& key, const PrefValue& value)>& fn) const;
  std::function<void(const std::function<void(const std::string&, const PrefValue&)>&)> AllEntries() const;
  // Reads file_ into this store, or sets it aside, as Open() tells.
  void OpenHere(OpenCheck check, std::vector<std::string>& warnings);
  // Every public operation starts here: an open still under way is finished first.
  void Opened() const {
    if (opening_) [[unlikely]] const_cast<SqlitePrefStore*>(this)->FinishOpening();
  }

  void Connect(std::vector<std::string>& warnings);  // opens file_ for writing and prepares the statements
  void Disconnect();  // closes it without a checkpoint and removes its write-ahead log
  void WriteAgainFromMemory(std::string_view what_happened);
  void RecordIdentity();
  // What happened to the file at our name, or nullptr when it is still the one we write.
  const char* FileChanged();
  template <typename Assign>
  void Write(std::string_view key, Assign&& assign);
  const PrefValue* Lookup(std::string_view key) const;
  void Step(sqlite3_stmt* statement, const char* what);

  std::filesystem::path file_;
  bool writable_ = true;
  std::size_t dropped_ = 0;  // changes a store that saves nothing has let go
  std::string unsavedReason_;
  FileIdentity identity_;
  // The database first: members go in reverse order, so the statements are finalized before it closes.
  Database db_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  Statement upsert_;
  Statement delete_;
  std::unique_ptr<Checkpointer> checkpointer_;
  int checkpointAskedAt_ = 0;  // the log's length in pages when a checkpoint was last asked for
  PrefSlots entries_;
  // An open under way on `opener_`, which alone touches the store until FinishOpening() joins it.
  bool opening_ = false;
  std::vector<std::string> openWarnings_;
  std::exception_ptr openError_;
  std::thread opener_;
  std::size_t live_ = 0;  // entries whose key exists
  std::vector<PrefSlots::Entry*> pending_;  // the slots marked since the last commit
};

}  // namespace slammed
