// Packed colours and saved booleans: stored bytes, Base64, and what malformed entries read as.
#include "persistence/packed_color_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "persistence/base64.h"
#include "persistence/recording_pref_store.h"
#include "persistence/saved_bool.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// Turns raw bytes into the text form the store holds, so a test can plant entries that
// PackedColorCodec::Encode would not produce, such as a wrong tag or length.
std::string Text(const std::vector<std::uint8_t>& bytes) { return Base64Encode(bytes); }

// Tag, then each float little-endian.
std::vector<std::uint8_t> TaggedFloats(std::uint8_t tag, std::vector<float> floats) {
  std::vector<std::uint8_t> out{tag};
  for (float f : floats) {
    // Shifting the bit pattern gives the same byte order on every machine, which copying the
    // float's memory would not. 1.0 is 0x3F800000 and comes out as 00 00 80 3F.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return out;
}

TEST(PackedColorCodecTest, StoresTagAndLittleEndianFloatsAsBase64) {
  // One tag byte and four floats make 17 bytes, which is five full groups of three and two bytes
  // over: 24 characters, the last a single "=".
  EXPECT_EQ(PackedColorCodec::Encode(Color::Red()), "AAAAgD8AAAAAAAAAAAAAgD8=");
  EXPECT_EQ(PackedColorCodec::Encode(Color::White()), "AAAAgD8AAIA/AACAPwAAgD8=");
  // 1.0 = 0x3F800000, -2.0 = 0xC0000000, 0.5 = 0x3F000000, 0.1f = 0x3DCCCCCD: least significant first.
  std::array<std::uint8_t, 17> expected = {0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
                                           0x00, 0x00, 0x00, 0x3F, 0xCD, 0xCC, 0xCC, 0x3D};
  EXPECT_EQ(PackedColorCodec::Pack({1.0f, -2.0f, 0.5f, 0.1f}), expected);
  EXPECT_EQ(PackedColorCodec::Encode({1.0f, -2.0f, 0.5f, 0.1f}).size(), 24u);
}

TEST(PackedColorCodecTest, WrittenColoursReadBackBitForBit) {
  MemoryPrefStore store;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Negative zero, the smallest positive float, a value near the largest float, an out-of-range
  // negative and a NaN: none may be clamped or normalised on the way.
  for (Color c : {Color{0.2f, 0.4f, 0.6f, 0.8f}, Color{-0.0f, 1e-45f, 3.4e38f, -1.0f}, Color{nan, 0, 0, 1}}) {
    ASSERT_TRUE(PackedColorCodec::Write(store, "k", c));
    Color back = PackedColorCodec::Read(store, "k", Color::White());
    using Bits = std::array<std::uint32_t, 4>;
    // Compared as bits because NaN is not equal to itself, and -0.0 equals 0.0 although their bits
    // differ.
    EXPECT_EQ(std::bit_cast<Bits>(back), std::bit_cast<Bits>(c));
  }
}

TEST(PackedColorCodecTest, MalformedEntriesReadTransparentBlackWithTheNamedDiagnostic) {
  struct Case {
    const char* what;
    std::function<void(MemoryPrefStore&)> put;
    Color expected;
    // The exact messages expected, in order. An empty list means the read must be silent, even
    // where it yields no usable colour.
    std::vector<std::string> log;
  };
  // Unlike every other expected colour, so it shows when the default was used. Only an absent key
  // may give it; an entry that is present but unusable gives Color::Clear().
  const Color fallback{0.1f, 0.2f, 0.3f, 0.4f};
  // Lengths are checked as a tag plus whole floats: 13 bytes is 1 + 3 x 4, too few floats but well
  // formed and so silent, while 18 bytes leaves 17 after the tag, which no number of floats fills.
  // The entry with first byte 7 has a correct length, so only its tag is at fault.
  const std::vector<Case> cases = {
      {"absent: the default", [](auto&) {}, fallback, {}},
      {"five floats: the first four", [](auto& s) { s.SetString("corCarro2_0", Text(TaggedFloats(0, {1, 2, 3, 4, 5}))); },
       Color{1, 2, 3, 4}, {}},
      {"twenty floats (81 bytes): the first four",
       [](auto& s) {
         std::vector<float> many(20, 9.0f);
         // Different values at positions 0 and 3 show that the first four floats are taken in
         // order.
         many[0] = 5, many[3] = 6;
         s.SetString("corCarro2_0", Text(TaggedFloats(0, many)));
       },
       Color{5, 9, 9, 6}, {}},
      {"tag and three floats (13 bytes)", [](auto& s) { s.SetString("corCarro2_0", Text(TaggedFloats(0, {1, 1, 1}))); },
       Color::Clear(), {}},
      {"tag only", [](auto& s) { s.SetString("corCarro2_0", Text({0})); }, Color::Clear(), {}},
      {"18 bytes", [](auto& s) { s.SetString("corCarro2_0", Text(std::vector<std::uint8_t>(18, 0))); }, Color::Clear(),
       {"Corrupt preference file for corCarro2_0"}},
      {"empty text", [](auto& s) { s.SetString("corCarro2_0", ""); }, Color::Clear(),
       {"Corrupt preference file for corCarro2_0"}},
      {"first byte 7", [](auto& s) { s.SetString("corCarro2_0", Text(TaggedFloats(7, {1, 0, 0, 1}))); }, Color::Clear(),
       {"corCarro2_0 is not a Float array"}},
      {"not Base64", [](auto& s) { s.SetString("corCarro2_0", "vermelho!"); }, Color::Clear(),
       {"Corrupt preference file for corCarro2_0"}},
      {"Base64 with a line break", [](auto& s) { s.SetString("corCarro2_0", "AAAAgD8AAAAAAAAA\nAAAAgD8="); },
       Color::Clear(), {"Corrupt preference file for corCarro2_0"}},
      {"an entry of another kind", [](auto& s) { s.SetInt("corCarro2_0", 1); }, Color::Clear(),
       {"Corrupt preference file for corCarro2_0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemoryPrefStore store;
    k.put(store);
    // Created after the entry is planted, so it captures only what Read reports.
    CapturingLogSink log;
    EXPECT_EQ(PackedColorCodec::Read(store, "corCarro2_0", fallback), k.expected);
    EXPECT_EQ(log.Texts(), k.log);
    EXPECT_EQ(log.Count(LogLevel::Error), k.log.size());
    // The entry is left as it was.
    EXPECT_EQ(store.Size(), (k.log.empty() && k.expected == fallback) ? 0u : 1u);
    // The silent decoder used by readouts agrees: a colour exactly when Read found one, no log.
    if (auto v = store.Find("corCarro2_0"); v && std::holds_alternative<std::string>(*v)) {
      // Reached only for text entries; the absent key and the integer entry have nothing to
      // decode.
      log.Clear();
      std::optional<Color> decoded = PackedColorCodec::TryDecode(std::get<std::string>(*v));
      // A silent Clear stands for an array with fewer than four floats, where Read returns Clear
      // but TryDecode returns no colour. This works because no row stores transparent black as a
      // real colour.
      const bool wellFormed = k.log.empty() && !(k.expected == Color::Clear());
      EXPECT_EQ(decoded.has_value(), wellFormed);
      if (decoded) {
        EXPECT_EQ(*decoded, k.expected);
      }
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST(PackedColorCodecTest, Base64MatchesTheStandardAndRejectsEverythingElse) {
  // Covers inputs that need no padding, one "=" and two. The last pair, bytes FB FF, splits into
  // 62, 63 and 60, which brings in "+" and "/".
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (auto& [plain, text] : vectors) {
    std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), std::optional(bytes)) << text;
  }
  // Besides wrong padding and foreign characters, "Zh==" and "Zm9=" carry non-zero bits that the
  // decoded bytes do not use, so each byte sequence has just one accepted text. The explicit
  // length 4 keeps the embedded zero byte in the last string.
  for (std::string bad : std::vector<std::string>{"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====", "Zm=v", "Zm9v====", "Zm9v\n", " Zm9v", "Zm9v-_==",
                          std::string("Zm\0v", 4)})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

TEST(PackedColorCodecTest, FailedWritesReportFalseAndThrowNothing) {
  // Every write to this store throws, so a plain false here shows that the codec and SavedBool
  // catch the error themselves.
  testing::FailingPrefStore store;
  EXPECT_FALSE(PackedColorCodec::Write(store, "corCarro0_0", Color::Red()));
  EXPECT_FALSE(SavedBool::Write(store, "fpsShow", true));
  MemoryPrefStore ok;
  // The same call on a writable store succeeds and leaves the 32-bit integer 1, so the false above
  // came from the store.
  EXPECT_TRUE(SavedBool::Write(ok, "fpsShow", true));
  EXPECT_EQ(ok.Find("fpsShow"), std::optional<PrefValue>(std::int32_t{1}));
}

}  // namespace
}  // namespace slammed
