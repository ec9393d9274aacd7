// SqlitePrefStore: the preference store kept in an SQLite file, read from memory, written per frame.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/prefs/memory_pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace slammed {

// Every entry is loaded into memory when the file is opened and all reads are served from there.
// Writes change memory and mark the key; Commit() writes the marked keys in one transaction.
class SqlitePrefStore : public PrefStore {
 public:
  // Opens or creates `file`. A file that is not a readable store is renamed to
  // "<file>.corrupt-<N>" with one warning and the store starts empty. Throws PrefStoreError when
  // the directory is missing or the directory or file cannot be written; the directory is never
  // created here.
  static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& file);

  // Commits what is pending; a failure is logged, not thrown.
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
  void ForEach(std::string_view prefix,
               const std::function<void(const std::string& key, const PrefValue& value)>& fn) const override;

  // Writes every pending change in one transaction. Throws PrefStoreError on failure and keeps
  // the changes pending, so a later Commit() retries them.
  void Commit() override;

  const std::filesystem::path& File() const { return file_; }

 private:
  struct DatabaseCloser {
    void operator()(sqlite3* db) const noexcept;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
  };
  using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
  // A key ever written, and whether it has changed since the last commit.
  using Tracked = std::pair<const std::string, bool>;

  struct Loaded;
  static Loaded Load(const std::filesystem::path& file, bool existed);

  SqlitePrefStore(std::filesystem::path file, Loaded loaded);

  void MarkPending(std::string_view key);
  void Step(sqlite3_stmt* statement, const char* what);

  std::filesystem::path file_;
  Database db_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  Statement upsert_;
  Statement delete_;
  MemoryPrefStore cache_;
  // Keys stay here once written so that marking one again in later frames never allocates;
  // pending_ points at the marked ones.
  std::unordered_map<std::string, bool, PrefKeyHash, std::equal_to<>> tracked_;
  std::vector<Tracked*> pending_;
};

}  // namespace slammed
