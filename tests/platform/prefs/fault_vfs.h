// FaultVfs: a file layer over SQLite's default one that kills the process or fails writes on cue.
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

namespace slammed::testing {

// What the layer does; changed at any time, also while files are open.
struct FaultPlan {
  int killAtWrite = 0;         // raise SIGKILL just before the Nth write from now (0: never)
  bool failWrites = false;     // every write fails with `writeError`
  int writeError = SQLITE_FULL;
  bool failShm = false;        // shared memory cannot be mapped (no room for a -shm file)
};

// Installed as the default file layer of this process while it lives, so every connection
// opened meanwhile goes through it. One at a time.
class FaultVfs {
 public:
  explicit FaultVfs(FaultPlan plan = {}) {
    State& s = state();
    s.plan = plan;
    s.writesLeft = plan.killAtWrite;
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.zName = "slammed-fault";
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.xOpen = Open;
    s.vfs.pNext = nullptr;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  ~FaultVfs() {
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.real, 1);
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  void Set(FaultPlan plan) {
    state().plan = plan;
    state().writesLeft = plan.killAtWrite;
  }
  // Writes that reached the disk through this layer.
  int Writes() const { return state().writes; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the default layer's file, right behind this struct
  };
  // The default layer gives different files different method tables; each gets its twin.
  struct Twin {
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods ours{};
  };
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    FaultPlan plan;
    int writesLeft = 0;
    int writes = 0;
    Twin twins[8];
  };
  static State& state() {
    static State s;
    return s;
  }

  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  template <typename Method, Method sqlite3_io_methods::*member>
  struct Forward;
  template <typename R, typename... Args, R (*sqlite3_io_methods::*member)(sqlite3_file*, Args...)>
  struct Forward<R (*)(sqlite3_file*, Args...), member> {
    static R Call(sqlite3_file* f, Args... args) { return (Real(f)->pMethods->*member)(Real(f), args...); }
  };

  static int Write(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
    State& s = state();
    if (s.plan.killAtWrite > 0 && --s.writesLeft == 0) raise(SIGKILL);
    if (s.plan.failWrites) return s.plan.writeError;
    ++s.writes;
    return Real(f)->pMethods->xWrite(Real(f), data, size, offset);
  }

  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (state().plan.failWrites) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
  }

  static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (state().plan.failShm) return SQLITE_IOERR_SHMSIZE;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  }

  static const sqlite3_io_methods* TwinOf(const sqlite3_io_methods* real) {
    for (Twin& twin : state().twins) {
      if (twin.real == real) return &twin.ours;
      if (twin.real) continue;
      twin.real = real;
      sqlite3_io_methods& methods = twin.ours;
      methods.iVersion = real->iVersion;
      // A method the default layer lacks stays missing, so SQLite never takes it for supported.
#define SLAMMED_FORWARD(name) \
  methods.name = real->name ? Forward<decltype(sqlite3_io_methods::name), &sqlite3_io_methods::name>::Call : nullptr
      SLAMMED_FORWARD(xClose);
      SLAMMED_FORWARD(xRead);
      methods.xWrite = Write;
      methods.xTruncate = Truncate;
      SLAMMED_FORWARD(xSync);
      SLAMMED_FORWARD(xFileSize);
      SLAMMED_FORWARD(xLock);
      SLAMMED_FORWARD(xUnlock);
      SLAMMED_FORWARD(xCheckReservedLock);
      SLAMMED_FORWARD(xFileControl);
      SLAMMED_FORWARD(xSectorSize);
      SLAMMED_FORWARD(xDeviceCharacteristics);
      methods.xShmMap = real->xShmMap ? ShmMap : nullptr;
      SLAMMED_FORWARD(xShmLock);
      SLAMMED_FORWARD(xShmBarrier);
      SLAMMED_FORWARD(xShmUnmap);
      SLAMMED_FORWARD(xFetch);
      SLAMMED_FORWARD(xUnfetch);
#undef SLAMMED_FORWARD
      return &methods;
    }
    _exit(5);  // more method tables than this layer expects
  }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    State& s = state();
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = s.real->xOpen(s.real, name, file->real, flags, out_flags);
    file->base.pMethods = file->real->pMethods ? TwinOf(file->real->pMethods) : nullptr;
    return rc;
  }
};

}  // namespace slammed::testing
