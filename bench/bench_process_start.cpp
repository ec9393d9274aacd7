// Process start to the menu: the console game launched as a process, beside /bin/true launched the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench_dir.h"
#include "platform/prefs/sqlite_pref_store.h"

extern char** environ;

namespace slammed {
namespace {

namespace fs = std::filesystem;

// This benchmark's temporary directory.
class BenchDir : public bench::BenchDir {
 public:
  BenchDir() : bench::BenchDir("start") {}
};

// A launched process whose standard output comes through a pipe.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    if (rc != 0) {
      ::close(out_);
      throw std::runtime_error("cannot launch " + argv[0]);
    }
  }
  ~Child() {
    if (out_ >= 0) ::close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the first output, or for the end of it when there is none.
  void FirstOutput() {
    char c;
    while (::read(out_, &c, 1) < 0 && errno == EINTR) {
    }
  }
  // Reads the rest and waits for the process; true when it exited with 0.
  bool Exited() {
    char buffer[4096];
    while (::read(out_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    return waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

using bench::WriteStore;

enum Launch { kTrue = 0, kFreshStore = 1, kLargeStore = 2 };
constexpr int kLargeEntries = 100000;

// From the launch to the menu on screen: the game starts, shows the menu, and its script's first
// command prints what the screen shows. /bin/true is timed to its exit, the cost of any launch.
// The rest of the run (the script's "quit" and the last save) is outside the timing and reported
// as quit_ms. The fresh store is deleted before each launch; the large one is kept.
void BM_ProcessStartToMenu(benchmark::State& state) {
  const auto launch = static_cast<Launch>(state.range(0));
  BenchDir dir;
  const fs::path prefs = dir.Path() / "prefs.sqlite3";
  const fs::path script = dir.Path() / "menu.txt";
  std::ofstream(script) << "show\nquit\n";
  if (launch == kLargeStore) WriteStore(prefs, kLargeEntries);
  const std::vector<std::string> argv =
      launch == kTrue ? std::vector<std::string>{"/bin/true"}
                      : std::vector<std::string>{SLAMMED_CONSOLE_BINARY, "--prefs", prefs.string(), "--script",
                                                 script.string()};
  double quit_ms = 0;
  for (auto _ : state) {
    if (launch == kFreshStore) {
      state.PauseTiming();
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(prefs.string() + suffix, ec);
      state.ResumeTiming();
    }
    Child child(argv);
    child.FirstOutput();
    state.PauseTiming();
    const auto menu = std::chrono::steady_clock::now();
    const bool exited = child.Exited();
    quit_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - menu).count();
    state.ResumeTiming();
    if (!exited) {
      state.SkipWithError("the process failed");
      break;
    }
  }
  state.counters["quit_ms"] = quit_ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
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
