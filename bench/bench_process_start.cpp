// Process start to the menu: the console game launched as a process, beside /bin/true launched the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/prefs/sqlite_pref_store.h"

extern char** environ;

namespace slammed {
namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "slammed-bench-start-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Runs `argv` with its output thrown away and waits for it; false when it did not exit with 0.
bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A store as a player's grows: per-car tuning floats, flags and packed colours.
void WriteStore(const fs::path& file, int entries) {
  auto store = SqlitePrefStore::Open(file);
  for (int i = 0; i < entries; ++i) {
    const std::string car = std::to_string(i / 24) + "_" + std::to_string(i % 3);
    switch (i % 3) {
      case 0: store->SetFloat("FrontSuspensionsDistance_" + car + "_" + std::to_string(i), 0.4f); break;
      case 1: store->SetInt("roda_carro" + car + "_" + std::to_string(i), i); break;
      default: store->SetString("corCarro" + car + "_" + std::to_string(i), "AM3MzD3NzEw+mpmZPgAAgD8="); break;
    }
  }
}

enum Launch { kTrue = 0, kFreshStore = 1, kLargeStore = 2 };
constexpr int kLargeEntries = 100000;

// From the launch to the process's end: the game starts, shows the menu, reads "quit" from its
// script and saves. The fresh store is deleted before each launch; the large one is kept.
void BM_ProcessStartToMenu(benchmark::State& state) {
  const auto launch = static_cast<Launch>(state.range(0));
  BenchDir dir;
  const fs::path prefs = dir.Path() / "prefs.sqlite3";
  const fs::path script = dir.Path() / "quit.txt";
  std::ofstream(script) << "quit\n";
  if (launch == kLargeStore) WriteStore(prefs, kLargeEntries);
  const std::vector<std::string> argv =
      launch == kTrue ? std::vector<std::string>{"/bin/true"}
                      : std::vector<std::string>{SLAMMED_CONSOLE_BINARY, "--prefs", prefs.string(), "--script",
                                                 script.string()};
  for (auto _ : state) {
    if (launch == kFreshStore) {
      state.PauseTiming();
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix, ec);
      state.ResumeTiming();
    }
    if (!Run(argv)) {
      state.SkipWithError("the process failed");
      break;
    }
  }
  state.SetLabel(launch == kTrue ? "/bin/true" : launch == kFreshStore ? "fresh store" : "store of 100 000 entries");
}
BENCHMARK(BM_ProcessStartToMenu)
    ->ArgName("launch")
    ->Arg(kTrue)
    ->Arg(kFreshStore)
    ->Arg(kLargeStore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace slammed
