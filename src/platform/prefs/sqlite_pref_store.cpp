// SqlitePrefStore: loads the whole SQLite file into memory and writes changes back per commit.
#include "platform/prefs/sqlite_pref_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>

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
// A new store is written here in full, then renamed over the store's name.
constexpr std::string_view kNewSuffix = ".new";

// The file is there but is not a store we can read; Open moves it aside.
class UnreadableFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file or its directory cannot be written (or read) now, for a reason that is not the file's
// content: permissions, a full disk, an I/O error. The store then keeps its changes in memory.
class UnusableNow : public std::runtime_error {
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

void RemoveSiblings(const fs::path& file) {
  for (const char* suffix : kSiblingSuffixes) ::unlink(WithSuffix(file, suffix).c_str());
}

struct Location {
  bool exists = false;
  std::uintmax_t size = 0;
  bool readable = false;
  bool writable = false;   // the file itself, when it exists
  bool dirWritable = false;
  std::string whyNotWritable;
};

// Throws PrefStoreError when `file` can never be a store: no directory, or not a regular file.
Location Inspect(const fs::path& file) {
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
  Location out;
  // The -wal and -shm files are created beside the store, and new stores are renamed into place,
  // so the directory must be writable too.
  out.dirWritable = ::access(dir.c_str(), W_OK | X_OK) == 0;
  if (!out.dirWritable) out.whyNotWritable = "directory " + Quoted(dir) + " is not writable (" + ErrnoText(errno) + ")";
  if (::stat(file.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) return out;
    throw PrefStoreError(OpenFailure(file, "the file cannot be inspected (" + ErrnoText(err) + ")"));
  }
  if (S_ISDIR(st.st_mode)) throw PrefStoreError(OpenFailure(file, "it is a directory"));
  if (!S_ISREG(st.st_mode)) throw PrefStoreError(OpenFailure(file, "it is not a regular file"));
  out.exists = true;
  out.size = static_cast<std::uintmax_t>(st.st_size);
  out.readable = ::access(file.c_str(), R_OK) == 0;
  out.writable = ::access(file.c_str(), W_OK) == 0;
  if (!out.writable && out.whyNotWritable.empty()) out.whyNotWritable = "the file is read-only";
  return out;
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

// The file reads but will not take writes although we may write it: its header asks for a newer
// writer, or SQLite found it moved. It cannot be our store, but what it holds is good.
class RefusesWrites : public UnusableNow {
 public:
  using UnusableNow::UnusableNow;
};

// SQLite failures: a damaged or foreign file makes the file unreadable, a lock held by another
// process is an error, anything else (I/O, full disk, permissions, memory) makes the file
// unusable for now but says nothing against it.
[[noreturn]] void Fail(sqlite3* db, int rc, const fs::path& file, std::string_view what) {
  const std::string detail = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:  // an unsupported schema format, a schema SQLite cannot parse
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_SCHEMA:
      throw UnreadableFile(detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw PrefStoreError(OpenFailure(file, detail + " (another process holds the file)"));
    case SQLITE_READONLY:
      throw RefusesWrites(detail);
    default:
      throw UnusableNow(detail);
  }
}

struct Finalize {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Query = std::unique_ptr<sqlite3_stmt, Finalize>;
struct Close {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Close>;

// Each connection is used by one thread at a time, so none needs SQLite's per-call mutex, which
// costs more than the work of reading a column.
Connection OpenConnection(const fs::path& file, int flags) {
  // SQLite's count of the memory it holds takes one process-wide mutex on every allocation, which
  // the store's threads (the check beside the read, the checkpoints beside the commits) would
  // otherwise contend for. Nothing reads the count. It can only be turned off before SQLite's
  // first use; after that the call is refused and changes nothing.
  static const bool kUncounted = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  (void)kUncounted;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection out(db);
  if (rc != SQLITE_OK) Fail(db, rc, file, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
  return out;
}

sqlite3_stmt* PrepareRaw(sqlite3* db, const fs::path& file, const char* sql, unsigned flags = 0) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    Fail(db, rc, file, sql);
  }
  return statement;
}

Query Prepare(sqlite3* db, const fs::path& file, const char* sql) { return Query(PrepareRaw(db, file, sql)); }

// Steps once; true when a row is there.
bool NextRow(sqlite3* db, const fs::path& file, sqlite3_stmt* statement, const char* what) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db, rc, file, what);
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

// The column's bytes as SQLite holds them, valid until the statement steps again.
std::string_view ColumnView(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (!data || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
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

// False when the database holds nothing at all: a store whose creation was cut off before its
// table, which is a new store. Otherwise it must hold a prefs table of our shape.
bool CheckSchema(sqlite3* db, const fs::path& file) {
  Query any = Prepare(db, file, "SELECT 1 FROM sqlite_master LIMIT 1");
  if (!NextRow(db, file, any.get(), "reading the schema")) return false;
  any.reset();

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

  return true;
}

// SQLite's full integrity check; the quick check misses keys out of order.
std::string IntegrityVerdict(sqlite3* db, const fs::path& file) {
  Query check = Prepare(db, file, "PRAGMA integrity_check(1)");
  return NextRow(db, file, check.get(), "checking the file") ? ColumnBytes(check.get(), 0) : "ok";
}

void CheckIntegrity(sqlite3* db, const fs::path& file) {
  const std::string verdict = IntegrityVerdict(db, file);
  if (verdict != "ok") throw UnreadableFile("it failed the integrity check: " + verdict);
}

// From this size on a file is read in two lanes (a second connection and thread cost more than
// they save below it), and its readers map it into memory rather than copy each page in: a
// large store is read several times over, by the lanes and the integrity check, and the copies
// cost more than the reading. A mapped file that another program cut short while it is read would
// end the process (SIGBUS); the readers live only while the store opens, and a store only grows.
constexpr std::uintmax_t kLargeFileBytes = 256 * 1024;

// Maps a large file for `db`'s reads; a refusal only leaves it slower.
void MapIfLarge(sqlite3* db, std::uintmax_t size) {
  if (size < kLargeFileBytes) return;
  // Room to spare: the file may have grown since it was looked at.
  const std::string pragma = "PRAGMA mmap_size=" + std::to_string(2 * size);
  sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

Connection OpenReader(const fs::path& file, int flags, std::uintmax_t size) {
  Connection db = OpenConnection(file, flags);
  MapIfLarge(db.get(), size);
  return db;
}

// The integrity check on a connection and a thread of their own, run while the caller reads the
// entries: opening then waits for the longer of the two instead of their sum. Nothing read is
// used before Verdict() has passed.
class IntegrityCheckBeside {
 public:
  IntegrityCheckBeside(const fs::path& file, int flags, std::uintmax_t size)
      : file_(file), db_(OpenReader(file, flags, size)) {
    thread_ = std::thread([this] {
      try {
        verdict_ = IntegrityVerdict(db_.get(), file_);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }
  // A read that failed first stops the check.
  ~IntegrityCheckBeside() {
    if (!thread_.joinable()) return;
    sqlite3_interrupt(db_.get());
    thread_.join();
  }
  IntegrityCheckBeside(const IntegrityCheckBeside&) = delete;
  IntegrityCheckBeside& operator=(const IntegrityCheckBeside&) = delete;

  // Waits for the check; throws what CheckIntegrity() would.
  void Verdict() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    if (verdict_ != "ok") throw UnreadableFile("it failed the integrity check: " + verdict_);
  }

 private:
  fs::path file_;
  Connection db_;
  std::string verdict_;
  std::exception_ptr error_;
  std::thread thread_;
};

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

// How ReadStore runs the integrity check: on a second connection opened with the read's flags,
// beside the read; before the read on the same connection (which the second one could not share);
// or not at all.
enum class CheckRun { Beside, First, Skipped };

// An entry the read could not use, told once the whole file is read.
struct Skipped {
  int keyType = SQLITE_BLOB;  // keys of other types may have the same bytes
  std::string key;
  std::string why;
  auto operator<=>(const Skipped&) const = default;
};

// Appends the entry of the current row to `into`, or records why it cannot be used. True when
// the row's key is a blob.
bool TakeRow(sqlite3_stmt* rows, PrefSlots& into, std::vector<Skipped>& skipped) {
  // The type is asked first: reading a column as bytes may convert it, after which its type is
  // no longer what the file holds.
  const int key_type = sqlite3_column_type(rows, 0);
  const bool blob_key = key_type == SQLITE_BLOB;
  std::variant<PrefValue, std::string> value =
      blob_key ? ReadValue(rows) : std::string("its key is not stored as a blob");
  const std::string_view key = ColumnView(rows, 0);
  if (auto* entry = std::get_if<PrefValue>(&value)) {
    // Keys are the primary key, so each comes once in a lane and is copied once, into the arena.
    PrefSlot& slot = into.Append(key).second;
    slot.value = std::move(*entry);
    slot.live = true;
  } else {
    skipped.push_back({key_type, std::string(key), std::move(std::get<std::string>(value))});
  }
  return blob_key;
}

// Two lanes read the table at once, one up from its first key and one down from its last, and
// meet somewhere inside: each publishes where it is every so often and stops once it is past the
// other. Together they read every row, the few around the meeting point twice. Only blob keys
// are published: SQLite orders them bytewise, and after every key of another type, which
// compare otherwise (numbers by value); a lane among those reads on without looking.
class Meeting {
 public:
  // Rows a lane reads between two looks at the other.
  static constexpr int kStride = 256;

  // Whether the lane going up (or down), now at `key`, is still short of the other.
  bool GoOn(bool up, std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    Lane& mine = up ? up_ : down_;
    const Lane& other = up ? down_ : up_;
    mine.at.assign(key);
    mine.seen = true;
    if (other.done) return false;
    if (!other.seen) return true;
    // Bytewise, as SQLite orders blobs.
    return up ? std::string_view(mine.at) < std::string_view(other.at)
              : std::string_view(mine.at) > std::string_view(other.at);
  }
  // The lane read to the end of the table: the other has nothing left to read.
  void Done(bool up) {
    std::lock_guard<std::mutex> lock(mutex_);
    (up ? up_ : down_).done = true;
  }

 private:
  struct Lane {
    std::string at;
    bool seen = false;
    bool done = false;
  };
  std::mutex mutex_;
  Lane up_, down_;
};

// Reads rows of `rows` into `into` until the table ends or, with a meeting, the lane has passed
// the other one.
void ReadLane(sqlite3* db, const fs::path& file, sqlite3_stmt* rows, PrefSlots& into, std::vector<Skipped>& skipped,
              Meeting* meeting, bool up) {
  for (int unseen = 0;;) {
    if (!NextRow(db, file, rows, "reading the entries")) {
      if (meeting) meeting->Done(up);
      return;
    }
    const bool blob_key = TakeRow(rows, into, skipped);
    if (!meeting || ++unseen < Meeting::kStride || !blob_key) continue;
    if (!meeting->GoOn(up, ColumnView(rows, 0))) return;
    unseen = 0;
  }
}

// The lane that reads down from the last key, on a connection and a thread of its own. Its
// connection starts reading only once the caller holds the write lock, so both see one state.
class LaneDown {
 public:
  LaneDown(const fs::path& file, int flags, std::uintmax_t size, Meeting& meeting)
      : file_(file), db_(OpenReader(file, flags, size)), meeting_(meeting) {
    rows_ = Prepare(db_.get(), file_, "SELECT key, kind, value FROM prefs ORDER BY key DESC");
    thread_ = std::thread([this] {
      try {
        ReadLane(db_.get(), file_, rows_.get(), slots_, skipped_, &meeting_, false);
      } catch (...) {
        error_ = std::current_exception();
        // The lane going up must not wait for a meeting that will not come.
        meeting_.Done(false);
      }
    });
  }
  // A read that failed first stops this one.
  ~LaneDown() {
    if (!thread_.joinable()) return;
    sqlite3_interrupt(db_.get());
    thread_.join();
  }
  LaneDown(const LaneDown&) = delete;
  LaneDown& operator=(const LaneDown&) = delete;

  // Waits for the lane and hands over what it read; throws what its read threw. `skipped`
  // holds what the lane going up skipped, in key order; this lane's follow in key order, less
  // those both read.
  void Join(PrefSlots& into, std::vector<Skipped>& skipped) {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    into.Absorb(std::move(slots_));
    const std::set<Skipped> both(skipped.begin(), skipped.end());
    for (auto it = skipped_.rbegin(); it != skipped_.rend(); ++it) {
      if (!both.contains(*it)) skipped.push_back(std::move(*it));
    }
  }

 private:
  fs::path file_;
  Connection db_;
  Meeting& meeting_;
  Query rows_;
  PrefSlots slots_;
  std::vector<Skipped> skipped_;
  std::exception_ptr error_;
  std::thread thread_;
};

// Takes the write lock, so that no other process commits while several connections read: they
// then all see the same state. False, and nothing held, when the lock cannot be had at once
// (another writer, a file that refuses writes).
bool HoldStill(sqlite3* db) {
  sqlite3_busy_timeout(db, 0);
  const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!held && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
  return held;
}

// Reads every entry into `cache`; entries that cannot be used become warnings. False when the
// file holds no table yet. A large file that may be written is read in two lanes.
// `shared`: other connections may read the file beside this one.
bool ReadStore(sqlite3* db, const fs::path& file, int flags, bool shared, CheckRun run, std::uintmax_t size,
               PrefSlots& cache, std::vector<std::string>& warnings) {
  MapIfLarge(db, size);
  if (!CheckSchema(db, file)) return false;
  const bool still = shared && (flags & SQLITE_OPEN_READWRITE) && size >= kLargeFileBytes && HoldStill(db);
  std::optional<IntegrityCheckBeside> check;
  if (run == CheckRun::Beside) {
    try {
      check.emplace(file, flags, size);
    } catch (const std::system_error&) {
      // No thread to be had: the check runs first, here.
    }
  }
  if (run != CheckRun::Skipped && !check) {
    // The check and then the read each walk every page: a cache that holds a large store whole
    // (allocated only as pages come, freed with the connection) reads each from disk once.
    Exec(db, file, "PRAGMA cache_size=-65536");
    CheckIntegrity(db, file);
  }
  Meeting meeting;
  std::optional<LaneDown> down;
  if (still) {
    try {
      down.emplace(file, flags, size, meeting);
    } catch (const std::system_error&) {
      // No thread to be had: this lane reads everything.
    }
  }
  std::vector<Skipped> skipped;
  Query rows = Prepare(db, file, "SELECT key, kind, value FROM prefs");
  ReadLane(db, file, rows.get(), cache, skipped, down ? &meeting : nullptr, true);
  rows.reset();
  if (down) down->Join(cache, skipped);
  if (still) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  // Indexed while the check may still run; nothing read is used before it has passed.
  cache.Index();
  if (check) check->Verdict();
  for (const Skipped& s : skipped) {
    warnings.push_back("preference store " + Quoted(file) + ": skipped the entry '" + Printable(s.key) + "': " + s.why);
  }
  return true;
}

// Reads the file with a connection of its own, closed before the store writes anything. A
// connection in exclusive locking mode keeps its locks to itself and needs no shared-memory
// file, which a full disk may have no room for; a file we may not write is read as it is.
bool ReadFile(const fs::path& file, bool write_access, bool checked, std::uintmax_t size, PrefSlots& cache,
              std::vector<std::string>& warnings) {
  struct Attempt {
    int flags;
    bool exclusive;
  };
  static constexpr Attempt kWriting[] = {{SQLITE_OPEN_READWRITE, false}, {SQLITE_OPEN_READWRITE, true},
                                         {SQLITE_OPEN_READONLY, false}};
  static constexpr Attempt kReading[] = {{SQLITE_OPEN_READONLY, false}};
  const std::span<const Attempt> attempts = write_access ? std::span<const Attempt>(kWriting) : kReading;
  const std::size_t warned = warnings.size();
  for (std::size_t i = 0;; ++i) {
    try {
      Connection db = OpenConnection(file, attempts[i].flags);
      if (attempts[i].exclusive) Exec(db.get(), file, "PRAGMA locking_mode=EXCLUSIVE");
      // A connection in exclusive locking mode shuts out the check's own.
      const CheckRun run = !checked ? CheckRun::Skipped : attempts[i].exclusive ? CheckRun::First : CheckRun::Beside;
      return ReadStore(db.get(), file, attempts[i].flags, !attempts[i].exclusive, run, size, cache, warnings);
    } catch (const UnusableNow&) {
      if (i + 1 == attempts.size()) throw;
      cache.Clear();
      warnings.resize(warned);
    }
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

void SyncFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UnusableNow("cannot open " + Quoted(file) + " to sync it: " + ErrnoText(errno));
  const int rc = ::fdatasync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw UnusableNow("cannot sync " + Quoted(file) + ": " + ErrnoText(err));
}

// Writes a whole store holding `entries` to "<file>.new", ready to be renamed over `file`. It is
// left in WAL mode, so the store's own connection finds it as it would any store of ours.
// `each` calls its argument for every entry in key order.
using EntryFn = std::function<void(const std::string& key, const PrefValue& value)>;
fs::path WriteNewStore(const fs::path& file, const std::function<void(const EntryFn&)>& each) {
  const fs::path temp = WithSuffix(file, kNewSuffix);
  ::unlink(temp.c_str());
  RemoveSiblings(temp);
  try {
    Connection db = OpenConnection(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The file is nobody's until it is renamed into place, and one left half written is removed,
    // so it needs no journal and no sync but the one below.
    Exec(db.get(), temp, "PRAGMA journal_mode=OFF");
    Exec(db.get(), temp, "PRAGMA synchronous=OFF");
    Exec(db.get(), temp, "BEGIN");
    Exec(db.get(), temp, kCreateTable);
    Query insert = Prepare(db.get(), temp, "INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)");
    // In key order, so the table is built from left to right.
    std::size_t written = 0;
    each([&](const std::string& key, const PrefValue& value) {
      ++written;
      int rc = BindBytes(insert.get(), 1, key);
      if (rc == SQLITE_OK) rc = sqlite3_bind_int(insert.get(), 2, KindCode(KindOf(value)));
      if (rc == SQLITE_OK) rc = BindValue(insert.get(), 3, value);
      if (rc != SQLITE_OK) Fail(db.get(), rc, temp, "writing an entry");
      NextRow(db.get(), temp, insert.get(), "writing an entry");
      sqlite3_reset(insert.get());
    });
    insert.reset();
    Exec(db.get(), temp, "COMMIT");
    Exec(db.get(), temp, "PRAGMA journal_mode=WAL");
    sqlite3* raw = db.release();
    if (const int rc = sqlite3_close(raw); rc != SQLITE_OK) {
      sqlite3_close_v2(raw);
      throw UnusableNow(std::string("closing the new store: ") + sqlite3_errstr(rc));
    }
    // On disk before it replaces anything, so a power loss after the rename cannot leave less
    // than it holds. An empty store has nothing to lose.
    if (written > 0) SyncFile(temp);
  } catch (const std::exception& e) {
    ::unlink(temp.c_str());
    RemoveSiblings(temp);
    throw UnusableNow("cannot write a new store " + Quoted(temp) + ": " + e.what());
  }
  return temp;
}

// Puts the new store in place of whatever is at `file`; nothing of the old one's journals stays.
void InstallNewStore(const fs::path& temp, const fs::path& file) {
  RemoveSiblings(file);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw UnusableNow("cannot rename " + Quoted(temp) + " to " + Quoted(file) + ": " + ErrnoText(err));
  }
}

}  // namespace

// Copies the log back into the store file on a thread of its own, so a frame's commit never waits
// for a checkpoint. A passive checkpoint copies only committed frames and the log keeps them until
// the file holds them, so a kill at any moment loses no more than with checkpoints in the commit.
// The thread touches nothing but its own connection; its failures are only counted (the log
// then grows until a later checkpoint gets through).
class SqlitePrefStore::Checkpointer {
 public:
  explicit Checkpointer(const fs::path& file) : db_(OpenConnection(file, SQLITE_OPEN_READWRITE)) {
    sqlite3_busy_timeout(db_.get(), 0);
    thread_ = std::thread([this] { Run(); });
  }
  ~Checkpointer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // The store's own connection makes the last checkpoint when it closes.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  void Request() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wanted_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return wanted_ || stop_; });
      if (stop_) return;
      wanted_ = false;
      lock.unlock();
      if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
        failures_.fetch_add(1, std::memory_order_relaxed);
      }
      lock.lock();
    }
  }

  Connection db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stop_ = false;
  std::atomic<std::size_t> failures_{0};
  std::thread thread_;
};

int SqlitePrefStore::OnLogGrown(void* store, sqlite3* db, const char*, int pages) {
  auto* self = static_cast<SqlitePrefStore*>(store);
  // The log starts over only once a checkpoint has caught up with the last commit. A writer
  // committing faster than the thread's checkpoints finish never lets that happen, so past a
  // bound one checkpoint runs here, between two commits, and the log cannot grow without end.
  if (pages >= kMaxLogPages) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (pages >= kCheckpointPages && self->checkpointer_) {
    // Once per kCheckpointPages of growth, not at every commit past the mark: a checkpoint that
    // cannot catch up with a busy writer would otherwise start again at once, and its locks and
    // copying would take turns with every commit.
    if (pages < self->checkpointAskedAt_) self->checkpointAskedAt_ = 0;  // the log started over
    if (pages >= self->checkpointAskedAt_ + kCheckpointPages) {
      try {
        self->checkpointer_->Request();
        self->checkpointAskedAt_ = pages;
      } catch (...) {
        // A checkpoint not asked for now is asked for at the next commit.
      }
    }
  }
  return SQLITE_OK;
}

void SqlitePrefStore::DatabaseCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void SqlitePrefStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& file, OpenCheck check) {
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(file));
  std::vector<std::string> warnings;
  store->OpenHere(check, warnings);
  for (const std::string& warning : warnings) Log::Warning(warning);
  return store;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::StartOpening(const fs::path& file, OpenCheck check) {
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(file));
  SqlitePrefStore* self = store.get();
  self->opening_ = true;
  auto open = [self, check]() noexcept {
    try {
      self->OpenHere(check, self->openWarnings_);
    } catch (...) {
      self->openError_ = std::current_exception();
    }
  };
  try {
    self->opener_ = std::thread(open);
    // A new thread often starts on its parent's core and waits there until the parent lets go
    // of it; the open is usually the longer way to the first scene, so it goes first.
    std::this_thread::yield();
  } catch (const std::system_error&) {
    open();  // no thread to be had: it opens here
  }
  return store;
}

void SqlitePrefStore::FinishOpening() {
  if (!opening_) return;
  if (opener_.joinable()) opener_.join();
  opening_ = false;
  for (const std::string& warning : openWarnings_) Log::Warning(warning);
  openWarnings_.clear();
  if (openError_) {
    // What a failed open leaves is no store: it holds nothing and saves nothing.
    entries_.Clear();
    pending_.clear();
    live_ = 0;
    writable_ = false;
    std::rethrow_exception(std::exchange(openError_, nullptr));
  }
}

void SqlitePrefStore::OpenHere(OpenCheck check, std::vector<std::string>& warnings) {
  const fs::path& file = file_;
  SqlitePrefStore* store = this;
  const Location where = Inspect(file);
  PrefSlots& cache = store->entries_;
  const std::size_t warned = warnings.size();
  std::string unreadable;  // why the file at `file` is no store
  std::string unsaved;     // why this session's changes cannot be saved
  bool is_new = !where.exists || where.size == 0;

  if (!is_new) {
    if (!where.readable) {
      unreadable = "the file cannot be read";
    } else {
      const bool write_access = where.writable && where.dirWritable;
      try {
        is_new = !ReadFile(file, write_access, check == OpenCheck::Full, where.size, cache, warnings);
        if (!write_access) unsaved = where.whyNotWritable;
      } catch (const UnreadableFile& e) {
        unreadable = e.what();
      } catch (const UnusableNow& e) {
        // Not even read: a file we cannot use is moved aside like a damaged one.
        unreadable = e.what();
      }
    }
  }

  if (!unreadable.empty()) {
    cache.Clear();
    warnings.resize(warned);
    is_new = true;
    try {
      const fs::path moved = MoveAside(file, unreadable);
      warnings.push_back("preference store " + Quoted(file) + " could not be read (" + unreadable +
                         "); moved it to " + Quoted(moved) + " and started with no preferences");
    } catch (const PrefStoreError& e) {
      unsaved = e.what();
    }
  }

  if (is_new && unsaved.empty()) {
    if (!where.dirWritable) {
      unsaved = where.whyNotWritable;
    } else {
      try {
        InstallNewStore(WriteNewStore(file, store->AllEntries()), file);
      } catch (const UnusableNow& e) {
        unsaved = e.what();
      }
    }
  }

  store->live_ = cache.Size();
  if (unsaved.empty()) {
    try {
      try {
        store->Connect(warnings);
      } catch (const RefusesWrites& e) {
        // Its entries go on in a new store of ours; the file itself is kept aside.
        const fs::path moved = MoveAside(file, e.what());
        warnings.push_back("preference store " + Quoted(file) + " could not be written (" + e.what() + "); moved it to " +
                           Quoted(moved) + " and wrote its " + std::to_string(store->live_) +
                           " entries to a new store");
        InstallNewStore(WriteNewStore(file, store->AllEntries()), file);
        store->Connect(warnings);
      }
    } catch (const UnusableNow& e) {
      unsaved = e.what();
    } catch (const PrefStoreError& e) {
      unsaved = e.what();
    }
  }
  if (!unsaved.empty()) {
    store->writable_ = false;
    store->unsavedReason_ = unsaved;
    warnings.push_back("preference store " + Quoted(file) + " cannot be written (" + unsaved + "); started with " +
                       std::to_string(store->live_) + " stored entries and nothing will be saved");
  }
}

SqlitePrefStore::SqlitePrefStore(fs::path file) : file_(std::move(file)) {}

void SqlitePrefStore::Connect(std::vector<std::string>& warnings) {
  Connection db = OpenConnection(file_, SQLITE_OPEN_READWRITE);
  sqlite3* raw = db.get();
  Query journal = Prepare(raw, file_, "PRAGMA journal_mode=WAL");
  const std::string mode = NextRow(raw, file_, journal.get(), "switching to WAL") ? ColumnBytes(journal.get(), 0) : "";
  journal.reset();
  if (mode != "wal") {
    warnings.push_back("preference store " + Quoted(file_) + ": write-ahead logging is unavailable, using the '" +
                       mode + "' journal");
  }
  // In WAL mode, NORMAL makes a commit durable once it has been written to the WAL file, before
  // any fsync: a returned Commit() survives the process being killed (SIGKILL, crash), though
  // not a power loss or OS crash. FULL would fsync on every commit, too slow for once a frame.
  Exec(raw, file_, "PRAGMA synchronous=NORMAL");
  // A read of the schema now, so a file that is not ours fails here rather than at a commit.
  Exec(raw, file_, "SELECT 1 FROM prefs LIMIT 0");
  // A header may forbid writing (a newer format's write version) while reading works: find out
  // now rather than at the first commit. A lock held elsewhere says nothing either way.
  sqlite3_busy_timeout(raw, 0);
  {
    // A row written and rolled back: only a write of a page shows the refusal.
    const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES (X'00', 0, 0)", nullptr,
                                nullptr, nullptr);
    const int code = sqlite3_extended_errcode(raw);
    if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
      Fail(nullptr, code, file_, "trying a write");  // the message of the code: the rollback cleared the last one
    }
  }

  Statement begin(PrepareRaw(raw, file_, "BEGIN IMMEDIATE", SQLITE_PREPARE_PERSISTENT));
  Statement commit(PrepareRaw(raw, file_, "COMMIT", SQLITE_PREPARE_PERSISTENT));
  Statement rollback(PrepareRaw(raw, file_, "ROLLBACK", SQLITE_PREPARE_PERSISTENT));
  Statement upsert(PrepareRaw(raw, file_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)",
                              SQLITE_PREPARE_PERSISTENT));
  Statement erase(PrepareRaw(raw, file_, "DELETE FROM prefs WHERE key = ?1", SQLITE_PREPARE_PERSISTENT));
  sqlite3_busy_timeout(raw, 0);

  db_.reset(db.release());
  // Checkpoints run off the frame when a thread can be had; else SQLite runs them in the commit.
  try {
    if (sqlite3_threadsafe() == 0) throw UnusableNow("SQLite is built without threads");
    checkpointer_ = std::make_unique<Checkpointer>(file_);
    sqlite3_wal_hook(db_.get(), &SqlitePrefStore::OnLogGrown, this);
  } catch (const std::exception&) {
    checkpointer_.reset();
    sqlite3_wal_autocheckpoint(db_.get(), kCheckpointPages);
  }
  begin_ = std::move(begin);
  commit_ = std::move(commit);
  rollback_ = std::move(rollback);
  upsert_ = std::move(upsert);
  delete_ = std::move(erase);
  RecordIdentity();
}

void SqlitePrefStore::Disconnect() {
  checkpointer_.reset();
  if (!db_) return;
  // The file at our name may not be ours any more: closing must not checkpoint into it, and the
  // log must not stay where the next start would replay it onto another file. Unlinked, the
  // log lives on for our open handle alone.
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ::unlink(WithSuffix(file_, "-wal").c_str());
  ::unlink(WithSuffix(file_, "-shm").c_str());
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  upsert_.reset();
  delete_.reset();
  db_.reset();
}

void SqlitePrefStore::RecordIdentity() {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return;
  identity_ = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
               static_cast<long long>(st.st_size)};
}

void SqlitePrefStore::WriteAgainFromMemory(std::string_view what_happened) {
  // The whole store is written before the old connection lets go, so a failure here (full
  // disk) leaves everything as it was and the next commit tries again.
  const fs::path temp = WriteNewStore(file_, AllEntries());
  Disconnect();
  InstallNewStore(temp, file_);
  std::vector<std::string> warnings;
  auto log = [&] {
    for (const std::string& warning : warnings) Log::Warning(warning);
  };
  try {
    Connect(warnings);
  } catch (...) {
    log();
    throw;
  }
  log();
  for (PrefSlots::Entry* entry : pending_) entry->second.pending = false;
  pending_.clear();
  if (!what_happened.empty()) {
    Log::Warning("preference store " + Quoted(file_) + " " + std::string(what_happened) +
                 " while the game ran; wrote its " + std::to_string(live_) + " entries again from memory");
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  if (opener_.joinable()) {
    opener_.join();
    opening_ = false;
    // Not finished: nothing of it has been used, and a failed open saves nothing.
    if (openError_) writable_ = false;
  }
  if (writable_) {
    Save();
    ReportUnsavedAtClose();
  }
  checkpointer_.reset();
}

bool SqlitePrefStore::SaveAtQuit(std::chrono::milliseconds patience) noexcept {
  try {
    Opened();
  } catch (...) {
    return true;  // a store that failed to open holds nothing to save
  }
  if (writable_) return PrefStore::SaveAtQuit(patience);
  if (dropped_ == 0) return true;
  try {
    Log::Error(std::to_string(dropped_) + " preference changes were not saved: preference store " + Quoted(file_) +
               " cannot be written (" + unsavedReason_ + ")");
  } catch (...) {
  }
  dropped_ = 0;
  return false;
}

// One search per write: the slot is found or made, marked, then changed. Marking first means a
// failure to mark changes nothing, and a marked slot whose change then fails only rewrites its
// old value (or deletes a key that never reached the file).
template <typename Assign>
void SqlitePrefStore::Write(std::string_view key, Assign&& assign) {
  Opened();
  PrefSlots::Entry& entry = entries_.Get(key);
  PrefSlot& slot = entry.second;
  if (!writable_) {
    ++dropped_;
  } else if (!slot.pending) {
    pending_.push_back(&entry);
    slot.pending = true;
  }
  assign(slot.value);
  if (!slot.live) {
    slot.live = true;
    ++live_;
  }
}

void SqlitePrefStore::SetInt(std::string_view key, std::int32_t value) {
  Write(key, [&](PrefValue& v) { v.emplace<std::int32_t>(value); });
}

void SqlitePrefStore::SetFloat(std::string_view key, float value) {
  Write(key, [&](PrefValue& v) { v.emplace<float>(value); });
}

void SqlitePrefStore::SetString(std::string_view key, std::string_view value) {
  Write(key, [&](PrefValue& v) {
    // Reuses the old text's buffer when the entry already holds text.
    if (auto* text = std::get_if<std::string>(&v)) {
      text->assign(value);
    } else {
      v.emplace<std::string>(value);
    }
  });
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
  Opened();
  PrefSlots::Entry* entry = entries_.Find(key);
  if (!entry || !entry->second.live) return;
  PrefSlot& slot = entry->second;
  if (!writable_) {
    ++dropped_;
  } else if (!slot.pending) {
    pending_.push_back(entry);
    slot.pending = true;
  }
  // The slot stays, so writing the key again later does not allocate; its text is let go.
  slot.value.emplace<std::int32_t>(0);
  slot.live = false;
  --live_;
}

const PrefValue* SqlitePrefStore::Lookup(std::string_view key) const {
  Opened();
  const PrefSlots::Entry* entry = entries_.Find(key);
  return entry && entry->second.live ? &entry->second.value : nullptr;
}

std::int32_t SqlitePrefStore::GetInt(std::string_view key, std::int32_t def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<std::int32_t>(value) : nullptr;
  return v ? *v : def;
}

float SqlitePrefStore::GetFloat(std::string_view key, float def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<float>(value) : nullptr;
  return v ? *v : def;
}

std::string SqlitePrefStore::GetString(std::string_view key, std::string_view def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<std::string>(value) : nullptr;
  return v ? *v : std::string(def);
}

bool SqlitePrefStore::HasKey(std::string_view key) const { return Lookup(key) != nullptr; }

bool SqlitePrefStore::ReadText(std::string_view key, std::string& out) const {
  const PrefValue* value = Lookup(key);
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  if (!text) return false;
  out.assign(*text);
  return true;
}

std::optional<PrefValue> SqlitePrefStore::Find(std::string_view key) const {
  const PrefValue* value = Lookup(key);
  if (!value) return std::nullopt;
  return *value;
}

std::function<void(const std::function<void(const std::string&, const PrefValue&)>&)> SqlitePrefStore::AllEntries()
    const {
  return [this](const std::function<void(const std::string&, const PrefValue&)>& fn) { EachEntry({}, fn); };
}

void SqlitePrefStore::ForEach(std::string_view prefix,
                              const std::function<void(const std::string& key, const PrefValue& value)>& fn) const {
  Opened();
  EachEntry(prefix, fn);
}

void SqlitePrefStore::EachEntry(std::string_view prefix,
                                const std::function<void(const std::string& key, const PrefValue& value)>& fn) const {
  // Slots are never erased and entries never move, so these pointers stay valid whatever the
  // callback writes or deletes; a slot deleted before it is reached is skipped.
  std::vector<const PrefSlots::Entry*> matching;
  entries_.ForAll([&](const PrefSlots::Entry& entry) {
    if (entry.second.live && entry.first.starts_with(prefix)) matching.push_back(&entry);
  });
  std::sort(matching.begin(), matching.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  // The callback takes a std::string: one buffer, refilled per entry.
  std::string key;
  for (const auto* entry : matching) {
    if (!entry->second.live) continue;
    key.assign(entry->first);
    fn(key, entry->second.value);
  }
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
  Opened();
  if (!writable_) return;
  // A store written again failed half way (its connection is gone): try the whole of it again.
  if (!db_) return WriteAgainFromMemory({});
  // Every frame, changes or not: the sooner a replaced file is found, the shorter the time our
  // log lies beside a file it does not belong to.
  if (const char* what = FileChanged()) return WriteAgainFromMemory(what);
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
    for (const PrefSlots::Entry* entry : pending_) {
      // The entry as it is now: however often the key changed this frame, the last write wins.
      const std::string_view key = entry->first;
      if (entry->second.live) {
        const PrefValue* value = &entry->second.value;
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
  for (PrefSlots::Entry* entry : pending_) entry->second.pending = false;
  pending_.clear();
  // A checkpoint in the commit may have grown the file.
  RecordIdentity();
}

const char* SqlitePrefStore::FileChanged() {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return errno == ENOENT ? "was deleted" : nullptr;
  if (static_cast<unsigned long long>(st.st_dev) != identity_.device ||
      static_cast<unsigned long long>(st.st_ino) != identity_.inode) {
    return "was replaced by another file";
  }
  if (static_cast<long long>(st.st_size) < identity_.size) return "was cut short";
  // A store never shrinks (nothing vacuums it), but a checkpoint of another connection grows it.
  identity_.size = static_cast<long long>(st.st_size);
  return nullptr;
}

}  // namespace slammed
