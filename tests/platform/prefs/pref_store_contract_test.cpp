// The behaviour every PrefStore shares, run against the in-memory store and the SQLite store.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/memory_pref_store.h"
#include "platform/prefs/sqlite_pref_store.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

using slammed::testing::TempDir;
using Entries = std::vector<std::pair<std::string, PrefValue>>;

// Each back end gives a store and Settle(), which ends the frame: it is where the SQLite
// store commits, and where the reopened variant also closes the file and reads it back, so
// every check below is made once more against what reached the disk.
struct MemoryBackend {
  MemoryPrefStore store;
  PrefStore& Store() { return store; }
  void Settle() { store.Commit(); }
};

struct SqliteBackend {
  TempDir dir;
  std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::Open(dir / "prefs.sqlite3");
  PrefStore& Store() { return *store; }
  void Settle() { store->Commit(); }
};

// Reopened in the background, as the game opens its store: the first use waits for the open.
struct SqliteReopenedBackend : SqliteBackend {
  void Settle() {
    store->Commit();
    store.reset();
    store = SqlitePrefStore::StartOpening(dir / "prefs.sqlite3");
  }
};

template <typename Backend>
class PrefStoreContract : public ::testing::Test {
 protected:
  PrefStore& Store() { return backend_.Store(); }
  void Settle() { backend_.Settle(); }

  Entries Walk(std::string_view prefix) {
    Entries out;
    Store().ForEach(prefix, [&](const std::string& key, const PrefValue& value) { out.emplace_back(key, value); });
    return out;
  }

 private:
  Backend backend_;
};

struct BackendNames {
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, MemoryBackend>) return "Memory";
    if (std::is_same_v<T, SqliteBackend>) return "Sqlite";
    return "SqliteReopened";
  }
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend, SqliteReopenedBackend>;
TYPED_TEST_SUITE(PrefStoreContract, Backends, BackendNames);

PrefValue Int(std::int32_t v) { return PrefValue(std::in_place_type<std::int32_t>, v); }
PrefValue Float(float v) { return PrefValue(std::in_place_type<float>, v); }
PrefValue Text(std::string v) { return PrefValue(std::in_place_type<std::string>, std::move(v)); }

TYPED_TEST(PrefStoreContract, AnEntryAnswersOnlyReadsOfItsOwnKind) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  s().SetInt("i", 7);
  s().SetFloat("f", 0.25f);
  s().SetString("t", "seven");
  this->Settle();

  struct Case {
    const char* key;
    std::int32_t as_int;
    float as_float;
    std::string as_text;
    std::optional<PrefValue> found;
  };
  const Case cases[] = {
      {"i", 7, -1.0f, "def", Int(7)},
      {"f", -1, 0.25f, "def", Float(0.25f)},
      {"t", -1, -1.0f, "seven", Text("seven")},
      {"absent", -1, -1.0f, "def", std::nullopt},
      {"I", -1, -1.0f, "def", std::nullopt},   // keys are case-sensitive
      {"i ", -1, -1.0f, "def", std::nullopt},  // and compared whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s().GetInt(c.key, -1), c.as_int);
    EXPECT_EQ(s().GetFloat(c.key, -1.0f), c.as_float);
    EXPECT_EQ(s().GetString(c.key, "def"), c.as_text);
    EXPECT_EQ(s().HasKey(c.key), c.found.has_value());
    EXPECT_EQ(s().Find(c.key), c.found);
  }
}

TYPED_TEST(PrefStoreContract, AWriteReplacesTheEntryWhateverItsKind) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  s().SetInt("k", 1);
  this->Settle();
  s().SetString("k", "one");
  this->Settle();
  EXPECT_EQ(s().GetInt("k", -1), -1);
  EXPECT_EQ(s().GetString("k", "def"), "one");

  s().SetFloat("k", 2.5f);
  this->Settle();
  EXPECT_EQ(s().GetString("k", "def"), "def");
  EXPECT_EQ(s().Find("k"), Float(2.5f));

  // Several writes in one frame: the last one is what stays.
  s().SetInt("k", 3);
  s().SetString("k", "three");
  s().SetInt("k", 4);
  this->Settle();
  EXPECT_EQ(s().Find("k"), Int(4));
  EXPECT_EQ(this->Walk(""), (Entries{{"k", Int(4)}}));
}

TYPED_TEST(PrefStoreContract, DeletedKeysAreAbsent) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  s().SetInt("a", 1);
  s().SetInt("b", 2);
  s().SetInt("c", 3);
  this->Settle();

  s().DeleteKey("a");
  s().DeleteKey("never written");
  s().SetInt("b", 20);  // written, then deleted in the same frame
  s().DeleteKey("b");
  s().DeleteKey("c");  // deleted, then written again in the same frame
  s().SetString("c", "back");
  s().SetInt("d", 4);  // new, and gone before the frame ends
  s().DeleteKey("d");
  this->Settle();

  for (const char* key : {"a", "b", "d", "never written"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(s().HasKey(key));
    EXPECT_EQ(s().GetInt(key, -1), -1);
  }
  EXPECT_EQ(this->Walk(""), (Entries{{"c", Text("back")}}));

  s().SetInt("a", 5);
  this->Settle();
  EXPECT_EQ(s().GetInt("a", -1), 5);
}

TYPED_TEST(PrefStoreContract, ForEachWalksThePrefixInAscendingByteOrder) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  // Written out of order; "\xc3\xa9" is a UTF-8 e-acute, whose bytes sort above every ASCII byte.
  for (const char* key : {"car_2", "car_\xc3\xa9", "car_10", "car", "Car_x", "car_1", "cars", "car_\x7f",
                          "car_1\xc3\xa9", "ca", "car_"}) {
    s().SetString(key, key);
  }
  s().SetInt("car_1", 1);
  s().SetFloat("car_2", 2.0f);
  this->Settle();

  EXPECT_EQ(this->Walk("car_"), (Entries{{"car_", Text("car_")},
                                         {"car_1", Int(1)},
                                         {"car_10", Text("car_10")},
                                         {"car_1\xc3\xa9", Text("car_1\xc3\xa9")},
                                         {"car_2", Float(2.0f)},
                                         {"car_\x7f", Text("car_\x7f")},
                                         {"car_\xc3\xa9", Text("car_\xc3\xa9")}}));
  std::vector<std::string> all;
  for (const auto& [key, value] : this->Walk("")) all.push_back(key);
  EXPECT_EQ(all, (std::vector<std::string>{"Car_x", "ca", "car", "car_", "car_1", "car_10", "car_1\xc3\xa9", "car_2",
                                           "car_\x7f", "car_\xc3\xa9", "cars"}));
  EXPECT_TRUE(this->Walk("car_3").empty());
}

TYPED_TEST(PrefStoreContract, ForEachLetsTheCallbackChangeTheStore) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  for (const char* key : {"p1", "p2", "p3"}) s().SetInt(key, 0);
  std::vector<std::string> seen;
  s().ForEach("p", [&](const std::string& key, const PrefValue&) {
    seen.push_back(key);
    s().DeleteKey("p2");     // not reached yet: skipped
    s().SetInt("p0", 1);     // added during the walk: not visited
    s().SetInt(key, 9);      // rewriting the current entry is fine
  });
  this->Settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"p1", "p3"}));
  EXPECT_EQ(this->Walk("p"), (Entries{{"p0", Int(1)}, {"p1", Int(9)}, {"p3", Int(9)}}));
}

TYPED_TEST(PrefStoreContract, EmptyTextIsAnEntryNotAnAbsence) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  s().SetString("empty", "");
  this->Settle();
  EXPECT_TRUE(s().HasKey("empty"));
  EXPECT_EQ(s().GetString("empty", "def"), "");
  EXPECT_EQ(s().Find("empty"), Text(""));
  EXPECT_EQ(s().GetInt("empty", -1), -1);
  EXPECT_FALSE(s().HasKey("absent"));
  EXPECT_EQ(s().GetString("absent", "def"), "def");
}

TYPED_TEST(PrefStoreContract, ValuesComeBackExactly) {
  auto s = [this]() -> PrefStore& { return this->Store(); };  // Settle() may reopen it
  const std::int32_t ints[] = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                               0, -1};
  const float floats[] = {0.405f,  // the float nearest 0.405, not 0.405 itself
                          -0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          16777217.0f};
  const std::string texts[] = {
      "it's \"quoted\"",
      "'); DROP TABLE prefs; --",
      "a\xc3\xa7\xc3\xa3o \xf0\x9f\x9a\x97 \xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9",  // ação 🚗 Ünïcödé
      "back\\slash\ttab\nnewline",
      std::string("nul\0inside", 10),
      std::string(70000, 'x'),
  };
  // Keys that look like SQL are just keys.
  const std::string keys[] = {"", "k'); DELETE FROM prefs; --", "key with spaces", "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"};

  auto key = [](const char* family, std::size_t i) { return std::string(family) + std::to_string(i); };
  for (std::size_t i = 0; i < std::size(ints); ++i) s().SetInt(key("int", i), ints[i]);
  for (std::size_t i = 0; i < std::size(floats); ++i) s().SetFloat(key("float", i), floats[i]);
  for (std::size_t i = 0; i < std::size(texts); ++i) s().SetString(key("text", i), texts[i]);
  for (std::size_t i = 0; i < std::size(keys); ++i) s().SetInt(keys[i], static_cast<std::int32_t>(i));
  s().SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  this->Settle();

  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s().GetInt(key("int", i), 1), ints[i]);
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s().GetFloat(key("float", i), 1.0f)), std::bit_cast<std::uint32_t>(floats[i]))
        << floats[i];
  }
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(s().GetString(key("text", i), "def"), texts[i]);
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(s().GetInt(keys[i], -1), static_cast<std::int32_t>(i));
  EXPECT_TRUE(std::isnan(s().GetFloat("nan", 1.0f)));
  EXPECT_EQ(this->Walk("").size(), std::size(ints) + std::size(floats) + std::size(texts) + std::size(keys) + 1);
}

}  // namespace
}  // namespace slammed
