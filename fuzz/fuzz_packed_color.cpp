// Fuzzes the packed-colour reader with arbitrary stored text, and the encoder with arbitrary colours.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "persistence/base64.h"
#include "persistence/packed_color_codec.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_pref_store.h"

namespace {

using slammed::Color;

std::array<std::uint32_t, 4> Bits(const Color& c) { return std::bit_cast<std::array<std::uint32_t, 4>>(c); }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  slammed::CapturingLogSink log;  // keeps the diagnostics off the fuzzer's output
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string key = "corCarro0_0";
  const Color fallback{0.25f, 0.5f, 0.75f, 1.0f};

  // Any text reads as some colour with at most one diagnostic (the entry exists, so never the fallback).
  slammed::MemoryPrefStore store;
  store.SetString(key, text);
  Color read = slammed::PackedColorCodec::Read(store, key, fallback);
  Check(log.Lines().size() <= 1);

  // A text that decodes to a well-formed colour reads as exactly those floats, and strict
  // decoding means re-encoding what was read gives the same text back.
  if (auto bytes = slammed::Base64Decode(text)) {
    Check(slammed::Base64Encode(*bytes) == text);
    if (bytes->size() == slammed::PackedColorCodec::kColorBytes && (*bytes)[0] == 0) {
      Check(log.Lines().empty());
      Check(slammed::PackedColorCodec::Encode(read) == text);
    }
  } else {
    Check(log.Lines().size() == 1 && Bits(read) == Bits(Color::Clear()));
  }

  // Arbitrary colours (any bit pattern, NaNs included) survive a write and a read bit for bit.
  if (size >= 16) {
    Color c;
    std::memcpy(&c, data, 16);
    Check(slammed::PackedColorCodec::Write(store, key, c));
    Check(Bits(slammed::PackedColorCodec::Read(store, key, fallback)) == Bits(c));
  }
  return 0;
}
