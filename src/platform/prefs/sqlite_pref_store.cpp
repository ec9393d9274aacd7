// SqlitePrefStore: loads the whole SQLite file into a MemoryPrefStore and writes changes back per commit.
#include "platform/prefs/sqlite_pref_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/core/log.h"

namespace slammed {
namespace fs = std::filesystem;

namespace {

// Keys and text are byte strings (any bytes, NUL included), so both are stored as blobs: SQLite
// keeps blobs as they are and orders them bytewise, the order ForEach walks in. `value` has no
// declared type, so SQLite never converts what is put in it.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// Kind codes as written to the file; they must never change meaning.
constexpr int kIntKind = 0;
constexpr int kFloatKind = 1;
constexpr int kTextKind = 2;

// How long opening waits for another process holding the file. Commits do not wait: a busy
// file fails the commit and the next frame retries it.
constexpr int kOpenBusyTimeoutMs = 1000;

constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

// The file is there but is not a store we can read; Open moves it aside.
class UnreadableFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Quoted(const fs::path& path) {
  std::string out;
  out.reserve(path.native().size() + 2);
  out.append(1, '\'').append(path.native()).append(1, '\'');
  return out;
}

std::string OpenFailure(const fs::path& file, std::string_view reason) {
  return "cannot open preference store " + Quoted(file) + ": " + std::string(reason);
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Keys may hold any bytes; messages show the unprintable ones as \xNN.
std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  }
  return out;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += std::string(suffix);
  return out;
}

// Anything at `path`, even a dangling link or something we may not inspect, counts as taken.
bool Taken(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Throws PrefStoreError unless `file` can be created or rewritten; gives its size when it exists.
std::optional<std::uintmax_t> CheckLocation(const fs::path& file) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    const int err = errno;
    throw PrefStoreError(OpenFailure(
        file, "directory " + Quoted(dir) +
                  (err == ENOENT ? std::string(" does not exist") : " cannot be used (" + ErrnoText(err) + ")")));
  }
  if (!S_ISDIR(st.st_mode)) throw PrefStoreError(OpenFailure(file, Quoted(dir) + " is not a directory"));
  // The -wal and -shm files are created beside the store, so the directory must be writable too.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    throw PrefStoreError(
        OpenFailure(file, "directory " + Quoted(dir) + " is not writable (" + ErrnoText(errno) + ")"));
  }
  if (::stat(file.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    throw PrefStoreError(OpenFailure(file, "the file cannot be inspected (" + ErrnoText(err) + ")"));
  }
  if (S_ISDIR(st.st_mode)) throw PrefStoreError(OpenFailure(file, "it is a directory"));
  if (!S_ISREG(st.st_mode)) throw PrefStoreError(OpenFailure(file, "it is not a regular file"));
  if (::access(file.c_str(), R_OK | W_OK) != 0) {
    throw PrefStoreError(
        OpenFailure(file, "the file is not readable and writable (" + ErrnoText(errno) + ")"));
  }
  return static_cast<std::uintmax_t>(st.st_size);
}

// Renames `file` and its journal siblings to the first free "<file>.corrupt-<N>".
fs::path MoveAside(const fs::path& file, std::string_view reason) {
  constexpr unsigned kMaxAttempts = 10000;
  fs::path target;
  for (unsigned n = 1;; ++n) {
    if (n > kMaxAttempts) {
      throw PrefStoreError(OpenFailure(
          file, "it cannot be read (" + std::string(reason) + ") and there is no free name to move it to"));
    }
    target = WithSuffix(file, ".corrupt-" + std::to_string(n));
    bool free = !Taken(target);
    for (const char* suffix : kSiblingSuffixes) free = free && !Taken(WithSuffix(target, suffix));
    if (free) break;
  }
  auto move = [&](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
      throw PrefStoreError(OpenFailure(file, "it cannot be read (" + std::string(reason) + ") and moving " +
                                                 Quoted(from) + " aside failed (" + ec.message() + ")"));
    }
  };
  move(file, target);
  // A journal left beside a fresh file would be replayed into it, so it must go too.
  for (const char* suffix : kSiblingSuffixes) {
    if (Taken(WithSuffix(file, suffix))) move(WithSuffix(file, suffix), WithSuffix(target, suffix));
  }
  return target;
}

// SQLite failures while opening: a damaged or foreign file makes the file unreadable, anything
// else (busy, I/O, out of memory) is an error and leaves the file where it is.
[[noreturn]] void FailOpen(sqlite3* db, int rc, const fs::path& file, std::string_view what) {
  const std::string detail = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  const int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) throw UnreadableFile(detail);
  throw PrefStoreError(OpenFailure(file, detail));
}

struct Finalize {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;

sqlite3_stmt* PrepareRaw(sqlite3* db, const fs::path& file, const char* sql, unsigned flags = 0) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    FailOpen(db, rc, file, sql);
  }
  return statement;
}

Query Prepare(sqlite3* db, const fs::path& file, const char* sql) { return Query(PrepareRaw(db, file, sql)); }

// Steps once; true when a row is there.
bool NextRow(sqlite3* db, const fs::path& file, sqlite3_stmt* statement, const char* what) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  FailOpen(db, rc, file, what);
}

void Exec(sqlite3* db, const fs::path& file, const char* sql) {
  Query query = Prepare(db, file, sql);
  while (NextRow(db, file, query.get(), sql)) {
  }
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string_view SqlTypeName(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "null";
  }
}

// A file we did not just create must already hold a prefs table of our shape.
void CheckExistingFile(sqlite3* db, const fs::path& file) {
  Query schema = Prepare(db, file, "SELECT type FROM sqlite_master WHERE name = 'prefs'");
  if (!NextRow(db, file, schema.get(), "reading the schema")) throw UnreadableFile("it has no prefs table");
  const std::string type = ColumnBytes(schema.get(), 0);
  if (type != "table") throw UnreadableFile("its prefs entry is a " + type + ", not a table");

  Query info = Prepare(db, file, "PRAGMA table_info(prefs)");
  bool key = false, kind = false, value = false, other_key = false;
  while (NextRow(db, file, info.get(), "reading the prefs columns")) {
    const std::string name = ColumnBytes(info.get(), 1);
    const auto primary_key = sqlite3_column_int(info.get(), 5);
    if (name == "key") {
      key = primary_key == 1;
    } else {
      kind = kind || name == "kind";
      value = value || name == "value";
      other_key = other_key || primary_key != 0;
    }
  }
  if (!key || !kind || !value || other_key) {
    throw UnreadableFile("its prefs table does not have the columns key (the only primary key), kind, value");
  }

  Query check = Prepare(db, file, "PRAGMA quick_check");
  if (NextRow(db, file, check.get(), "checking the file")) {
    const std::string verdict = ColumnBytes(check.get(), 0);
    if (verdict != "ok") throw UnreadableFile("it failed the integrity check: " + verdict);
  }
}

// The entry held by the current row, or the reason it cannot be used.
std::variant<PrefValue, std::string> ReadValue(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return std::string("its kind is not an integer");
  const sqlite3_int64 kind = sqlite3_column_int64(row, 1);
  const int type = sqlite3_column_type(row, 2);
  auto wrong = [&](std::string_view kind_name) {
    return "a " + std::string(kind_name) + " entry holds " + std::string(SqlTypeName(type));
  };
  switch (kind) {
    case kIntKind: {
      if (type != SQLITE_INTEGER) return wrong("int");
      const sqlite3_int64 v = sqlite3_column_int64(row, 2);
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        return "the int " + std::to_string(v) + " is out of range";
      }
      return PrefValue(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(v));
    }
    case kFloatKind: {
      // SQLite cannot hold a NaN real; a NaN is written as NULL.
      if (type == SQLITE_NULL) return PrefValue(std::in_place_type<float>, std::numeric_limits<float>::quiet_NaN());
      if (type != SQLITE_FLOAT) return wrong("float");
      const double v = sqlite3_column_double(row, 2);
      if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return "the float " + std::to_string(v) + " is out of range";
      return PrefValue(std::in_place_type<float>, static_cast<float>(v));
    }
    case kTextKind:
      if (type != SQLITE_BLOB && type != SQLITE_TEXT) return wrong("text");
      return PrefValue(std::in_place_type<std::string>, ColumnBytes(row, 2));
    default:
      return "unknown kind " + std::to_string(kind);
  }
}

int KindCode(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return kIntKind;
    case PrefKind::Float: return kFloatKind;
    case PrefKind::Text: return kTextKind;
  }
  return kIntKind;
}

// Bound without copying: the bytes live in the store until the statement has been reset.
int BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  // A null pointer would bind NULL, so the empty string needs its own call.
  if (bytes.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
  return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

int BindValue(sqlite3_stmt* statement, int index, const PrefValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return sqlite3_bind_int(statement, index, *i);
  if (const auto* f = std::get_if<float>(&value)) {
    // Widening to double is exact, so a float reads back bit for bit.
    return std::isnan(*f) ? sqlite3_bind_null(statement, index)
                          : sqlite3_bind_double(statement, index, static_cast<double>(*f));
  }
  return BindBytes(statement, index, std::get<std::string>(value));
}

}  // namespace

void SqlitePrefStore::DatabaseCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void SqlitePrefStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

struct SqlitePrefStore::Loaded {
  Database db;
  Statement begin, commit, rollback, upsert, erase;
  MemoryPrefStore cache;
  // Held back until the whole file has been read, so a file found unreadable half way through
  // reports only that.
  std::vector<std::string> warnings;
};

SqlitePrefStore::Loaded SqlitePrefStore::Load(const fs::path& file, bool existed) {
  Loaded out;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  out.db.reset(db);
  if (rc != SQLITE_OK) FailOpen(db, rc, file, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
  if (sqlite3_db_readonly(db, "main") == 1) throw PrefStoreError(OpenFailure(file, "the file is read-only"));

  // Nothing is written to an existing file until it has been read in full, so a file that turns
  // out unreadable is moved aside exactly as it was. A new file gets its table before switching
  // to WAL, so a crash leaves either an empty file or a complete store.
  if (existed) {
    CheckExistingFile(db, file);
  } else {
    Exec(db, file, kCreateTable);
  }

  Query rows = Prepare(db, file, "SELECT key, kind, value FROM prefs");
  while (NextRow(db, file, rows.get(), "reading the entries")) {
    // The type is asked first: reading a column as bytes may convert it, after which its type is
    // no longer what the file holds.
    const bool blob_key = sqlite3_column_type(rows.get(), 0) == SQLITE_BLOB;
    std::variant<PrefValue, std::string> value =
        blob_key ? ReadValue(rows.get()) : std::string("its key is not stored as a blob");
    std::string key = ColumnBytes(rows.get(), 0);
    if (auto* entry = std::get_if<PrefValue>(&value)) {
      out.cache.Set(key, std::move(*entry));
    } else {
      out.warnings.push_back("preference store " + Quoted(file) + ": skipped the entry '" + Printable(key) +
                             "': " + std::get<std::string>(value));
    }
  }
  rows.reset();

  Query journal = Prepare(db, file, "PRAGMA journal_mode=WAL");
  const std::string mode = NextRow(db, file, journal.get(), "switching to WAL") ? ColumnBytes(journal.get(), 0) : "";
  journal.reset();
  if (mode != "wal") {
    out.warnings.push_back("preference store " + Quoted(file) + ": write-ahead logging is unavailable, using the '" +
                           mode + "' journal");
  }
  // In WAL mode, NORMAL makes a commit durable once it has been written to the WAL file, before
  // any fsync: a returned Commit() survives the process being killed (SIGKILL, crash), though
  // not a power loss or OS crash. FULL would fsync on every commit, too slow for once a frame.
  Exec(db, file, "PRAGMA synchronous=NORMAL");

  out.begin.reset(PrepareRaw(db, file, "BEGIN IMMEDIATE", SQLITE_PREPARE_PERSISTENT));
  out.commit.reset(PrepareRaw(db, file, "COMMIT", SQLITE_PREPARE_PERSISTENT));
  out.rollback.reset(PrepareRaw(db, file, "ROLLBACK", SQLITE_PREPARE_PERSISTENT));
  out.upsert.reset(PrepareRaw(db, file, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)",
                              SQLITE_PREPARE_PERSISTENT));
  out.erase.reset(PrepareRaw(db, file, "DELETE FROM prefs WHERE key = ?1", SQLITE_PREPARE_PERSISTENT));
  sqlite3_busy_timeout(db, 0);
  return out;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& file) {
  auto finish = [&](Loaded loaded) {
    for (const std::string& warning : loaded.warnings) Log::Warning(warning);
    return std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(file, std::move(loaded)));
  };

  const std::optional<std::uintmax_t> size = CheckLocation(file);
  std::string unreadable;
  // SQLite takes an empty file for an empty database, but we never leave one behind: it is
  // whatever remains of a store that was cut off.
  if (size == 0u) {
    unreadable = "the file is empty";
  } else {
    try {
      return finish(Load(file, size.has_value()));
    } catch (const UnreadableFile& e) {
      unreadable = e.what();
    }
  }

  const fs::path moved = MoveAside(file, unreadable);
  Log::Warning("preference store " + Quoted(file) + " could not be read (" + unreadable + "); moved it to " +
               Quoted(moved) + " and started with no preferences");
  try {
    return finish(Load(file, false));
  } catch (const UnreadableFile& e) {
    throw PrefStoreError(OpenFailure(file, e.what()));
  }
}

SqlitePrefStore::SqlitePrefStore(fs::path file, Loaded loaded)
    : file_(std::move(file)),
      db_(std::move(loaded.db)),
      begin_(std::move(loaded.begin)),
      commit_(std::move(loaded.commit)),
      rollback_(std::move(loaded.rollback)),
      upsert_(std::move(loaded.upsert)),
      delete_(std::move(loaded.erase)),
      cache_(std::move(loaded.cache)) {}

SqlitePrefStore::~SqlitePrefStore() {
  try {
    Commit();
  } catch (const std::exception& e) {
    try {
      Log::Error(std::string("preferences not saved at shutdown: ") + e.what());
    } catch (...) {
    }
  }
}

// Marking before changing memory: if marking fails nothing has changed, and a marked key whose
// write then fails only rewrites its old value.
void SqlitePrefStore::MarkPending(std::string_view key) {
  auto it = tracked_.find(key);
  if (it == tracked_.end()) it = tracked_.emplace(std::string(key), false).first;
  if (!it->second) {
    pending_.push_back(&*it);
    it->second = true;
  }
}

void SqlitePrefStore::SetInt(std::string_view key, std::int32_t value) {
  MarkPending(key);
  cache_.SetInt(key, value);
}

void SqlitePrefStore::SetFloat(std::string_view key, float value) {
  MarkPending(key);
  cache_.SetFloat(key, value);
}

void SqlitePrefStore::SetString(std::string_view key, std::string_view value) {
  MarkPending(key);
  cache_.SetString(key, value);
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  if (!cache_.HasKey(key)) return;
  MarkPending(key);
  cache_.DeleteKey(key);
}

std::int32_t SqlitePrefStore::GetInt(std::string_view key, std::int32_t def) const { return cache_.GetInt(key, def); }

float SqlitePrefStore::GetFloat(std::string_view key, float def) const { return cache_.GetFloat(key, def); }

std::string SqlitePrefStore::GetString(std::string_view key, std::string_view def) const {
  return cache_.GetString(key, def);
}

bool SqlitePrefStore::HasKey(std::string_view key) const { return cache_.HasKey(key); }

std::optional<PrefValue> SqlitePrefStore::Find(std::string_view key) const { return cache_.Find(key); }

void SqlitePrefStore::ForEach(std::string_view prefix,
                              const std::function<void(const std::string& key, const PrefValue& value)>& fn) const {
  cache_.ForEach(prefix, fn);
}

void SqlitePrefStore::Step(sqlite3_stmt* statement, const char* what) {
  const int rc = sqlite3_step(statement);
  std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_.get());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) {
    throw PrefStoreError("cannot save preferences to " + Quoted(file_) + ": " + what + " failed: " + error);
  }
}

void SqlitePrefStore::Commit() {
  if (pending_.empty()) return;
  auto bound = [&](int rc, sqlite3_stmt* statement) {
    if (rc != SQLITE_OK) {
      std::string error = sqlite3_errmsg(db_.get());
      sqlite3_clear_bindings(statement);
      throw PrefStoreError("cannot save preferences to " + Quoted(file_) + ": " + error);
    }
  };
  try {
    Step(begin_.get(), "begin");
    for (const Tracked* entry : pending_) {
      // The entry as it is now: however often the key changed this frame, the last write wins.
      const std::string& key = entry->first;
      if (const PrefValue* value = cache_.Lookup(key)) {
        bound(BindBytes(upsert_.get(), 1, key), upsert_.get());
        bound(sqlite3_bind_int(upsert_.get(), 2, KindCode(KindOf(*value))), upsert_.get());
        bound(BindValue(upsert_.get(), 3, *value), upsert_.get());
        Step(upsert_.get(), "writing");
      } else {
        bound(BindBytes(delete_.get(), 1, key), delete_.get());
        Step(delete_.get(), "deleting");
      }
    }
    Step(commit_.get(), "commit");
  } catch (...) {
    // Some failures end the transaction themselves; roll back only if it is still open.
    if (!sqlite3_get_autocommit(db_.get())) {
      sqlite3_step(rollback_.get());
      sqlite3_reset(rollback_.get());
    }
    throw;
  }
  for (Tracked* entry : pending_) entry->second = false;
  pending_.clear();
}

}  // namespace slammed
