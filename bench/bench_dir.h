// A private temporary directory for one benchmark's store files, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace slammed::bench {

class BenchDir {
 public:
  // `name` tells the benchmarks' directories apart in the temporary folder.
  explicit BenchDir(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("slammed-bench-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File() const { return path_ / "prefs.sqlite3"; }

 private:
  std::filesystem::path path_;
};

}  // namespace slammed::bench
