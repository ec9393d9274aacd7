// Store files for the benchmarks: a private temporary directory removed at the end, and a store
// filled as a player's grows.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/prefs/sqlite_pref_store.h"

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

// Writes `entries` entries into the store file `file`: per-car tuning floats, flags and packed colours.
inline void WriteStore(const std::filesystem::path& file, int entries) {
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

}  // namespace slammed::bench
