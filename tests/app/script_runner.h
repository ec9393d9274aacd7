// Runs the console binary on a script text against one store file, for tests of whole sessions.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace slammed_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct ScriptOutput {
  int status = -1;
  std::vector<std::string> lines;  // standard output; the debug log on stderr is left out

  bool Has(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // The lines that start with `prefix`.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Every JSON object line that has `field`, parsed.
  std::vector<Json> Objects(const std::string& field) const {
    std::vector<Json> out;
    for (auto& l : lines) {
      if (l.empty() || l[0] != '{') continue;
      Json j = Json::parse(l, nullptr, false);
      if (j.is_object() && j.contains(field)) out.push_back(j);
    }
    return out;
  }
  std::string Text() const {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
  }
};

// A private directory for one test's store and scripts, removed at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : dir_(fs::temp_directory_path() / ("slammed-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScratchDir() { fs::remove_all(dir_); }
  const fs::path& Path() const { return dir_; }
  fs::path Store() const { return dir_ / "prefs.sqlite3"; }

 private:
  fs::path dir_;
};

// Runs a shell command line and collects its standard output, line by line, and its exit status.
inline ScriptOutput RunCommand(const std::string& cmd) {
  ScriptOutput run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::string line;
  for (int c; (c = std::fgetc(p)) != EOF;) {
    if (c == '\n') {
      run.lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) run.lines.push_back(line);
  int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Runs the console binary on the script file `script` against the store file `store`.
inline ScriptOutput RunScriptFile(const fs::path& store, const fs::path& script, const std::string& extra = "") {
  return RunCommand(std::string("'") + SLAMMED_BINARY + "' --prefs '" + store.string() + "' --script '" +
                    script.string() + "' " + extra + " 2>/dev/null");
}

// Runs `script` (the text of a script file) with extra command-line arguments.
inline ScriptOutput RunConsole(const ScratchDir& dir, const std::string& script, const std::string& extra = "") {
  static int n = 0;
  fs::path file = dir.Path() / ("script" + std::to_string(++n) + ".txt");
  std::ofstream(file) << script;
  return RunScriptFile(dir.Store(), file, extra);
}

}  // namespace slammed_test
