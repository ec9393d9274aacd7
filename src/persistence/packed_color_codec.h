// PackedColorCodec: a colour kept as one text entry of the preference store (a Base64 tagged float array).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace slammed {

class PrefStore;

// The stored bytes are a tagged array: a type tag (0 = float32 array), then each element as four
// bytes, least significant first whatever the host's byte order. A colour is the float array
// r, g, b, a: 17 bytes, 24 Base64 characters.
class PackedColorCodec {
 public:
  static constexpr std::uint8_t kFloatArrayTag = 0;
  static constexpr std::size_t kColorBytes = 17;

  static std::array<std::uint8_t, kColorBytes> Pack(const Color& color);
  // The Base64 text of Pack(color).
  static std::string Encode(const Color& color);

  // Stores Encode(color) under key. True when stored; false when the store raised an error,
  // which is swallowed here.
  static bool Write(PrefStore& store, std::string_view key, const Color& color);

  // The colour under key, or `fallback` when the store has no entry there. A present entry that
  // is not Base64, has a wrong length or a wrong tag logs one diagnostic and reads (0, 0, 0, 0);
  // one with fewer than four floats reads (0, 0, 0, 0) silently. Never throws on bad data.
  static Color Read(const PrefStore& store, std::string_view key, const Color& fallback);

  // The colour a well-formed entry text holds (tag, then at least four floats), or nothing;
  // logs nothing (for readouts that show what is stored).
  static std::optional<Color> TryDecode(std::string_view text);
};

}  // namespace slammed
