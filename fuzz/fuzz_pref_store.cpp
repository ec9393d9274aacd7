// Fuzzes opening a preference store from an arbitrary file: it opens or is moved aside, and then saves.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

// One directory for the whole run, emptied before every input; on a memory file system when
// there is one, since every input is written to disk and read back.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "slammed-fuzz-store-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    return fs::path(pattern);
  }();
  return dir;
}

void Empty(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  slammed::CapturingLogSink log;  // keeps the warnings off the fuzzer's output
  const fs::path& dir = WorkDir();
  Empty(dir);
  const fs::path file = dir / "prefs.sqlite3";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // Whatever the bytes, the store opens (reading them or moving them aside) and can be written.
  std::size_t entries = 0;
  {
    auto store = slammed::SqlitePrefStore::Open(file);
    Check(store->Saves());
    store->ForEach("", [&](const std::string& key, const slammed::PrefValue&) {
      if (key != "fuzz" && key != "fuzz text") ++entries;
    });
    store->SetInt("fuzz", 7);
    store->SetString("fuzz text", std::string("\0\xff", 2));
    store->Commit();
  }
  // What was saved reads back, with every entry that was readable before; entries skipped before
  // are skipped again, and that is all there is to warn of.
  log.Clear();
  auto again = slammed::SqlitePrefStore::Open(file);
  Check(log.CountContaining("skipped the entry") == log.Lines().size());
  Check(again->GetInt("fuzz", 0) == 7);
  Check(again->GetString("fuzz text", "") == std::string("\0\xff", 2));
  std::size_t after = 0;
  again->ForEach("", [&](const std::string&, const slammed::PrefValue&) { ++after; });
  Check(after == entries + 2);
  return 0;
}
