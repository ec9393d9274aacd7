// Starting the system opener with posix_spawnp: the address is one argv entry, no shell parses it.
#include "platform/os/desktop_platform_bridge.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core/log.h"

extern char** environ;

namespace slammed {

DesktopPlatformBridge::~DesktopPlatformBridge() { Reap(false); }

void DesktopPlatformBridge::OpenUrl(const std::string& url) {
  Reap(false);
  if (!IsWebAddress(url)) {
    Log::Error("PlatformBridge: refused to open \"" + PrintableAddress(url) +
               "\": only http and https addresses are opened");
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The console reads player input from stdin and prints the screen to stdout; keep the opener
  // (and the browser it may start) off both.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = desktop_.opener;
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Error("PlatformBridge: cannot start \"" + program + "\": " + std::strerror(rc));
    return;
  }
  children_.push_back(pid);
  RecordOpened(url);
}

void DesktopPlatformBridge::WaitForOpeners() { Reap(true); }

void DesktopPlatformBridge::Reap(bool block) {
  std::vector<pid_t> running;
  for (pid_t pid : children_) {
    int status = 0;
    pid_t r;
    do r = waitpid(pid, &status, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) running.push_back(pid);  // still running; r < 0 means it is not ours to wait for any more
  }
  children_ = std::move(running);
}

}  // namespace slammed
