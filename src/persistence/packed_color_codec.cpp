// The packed-colour entry: byte layout, Base64 text, and the tolerant reader.
#include "persistence/packed_color_codec.h"

#include <bit>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/base64.h"
#include "platform/core/log.h"
#include "platform/prefs/pref_store.h"

namespace slammed {
namespace {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "float must be IEEE-754 binary32");

// Shifting the bit pattern (not copying memory) keeps the stored order little-endian on any host.
void PutFloat(std::uint8_t* out, float v) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float GetFloat(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t{in[i]} << (8 * i);
  return std::bit_cast<float>(bits);
}

void LogCorrupt(std::string_view key) { Log::Error("Corrupt preference file for " + std::string(key)); }

}  // namespace

std::array<std::uint8_t, PackedColorCodec::kColorBytes> PackedColorCodec::Pack(const Color& color) {
  std::array<std::uint8_t, kColorBytes> bytes{};
  bytes[0] = kFloatArrayTag;
  PutFloat(&bytes[1], color.r);
  PutFloat(&bytes[5], color.g);
  PutFloat(&bytes[9], color.b);
  PutFloat(&bytes[13], color.a);
  return bytes;
}

std::string PackedColorCodec::Encode(const Color& color) { return Base64Encode(Pack(color)); }

bool PackedColorCodec::Write(PrefStore& store, std::string_view key, const Color& color) {
  try {
    store.SetString(key, Encode(color));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

Color PackedColorCodec::Read(const PrefStore& store, std::string_view key, const Color& fallback) {
  if (!store.HasKey(key)) return fallback;
  // Kept between reads, and a colour's bytes fit on the stack: a read allocates nothing (the
  // workshop reads every colour once a frame).
  thread_local std::string text;
  // An entry of another kind reads as the empty text, which has no tag byte: a corrupt entry.
  if (!store.ReadText(key, text)) text.clear();
  std::array<std::uint8_t, 48> small;
  std::vector<std::uint8_t> large;
  std::span<std::uint8_t> room(small);
  if (text.size() / 4 * 3 > small.size()) {
    large.resize(text.size() / 4 * 3);
    room = large;
  }
  std::optional<std::size_t> decoded = Base64DecodeTo(text, room);
  if (!decoded) {
    // Text that is not Base64 cannot hold a colour; it is treated like any other corrupt entry.
    LogCorrupt(key);
    return Color::Clear();
  }
  const std::uint8_t* bytes = room.data();
  const std::size_t n = *decoded;
  if (n == 0 || (n - 1) % 4 != 0) {
    LogCorrupt(key);
    return Color::Clear();
  }
  if (bytes[0] != kFloatArrayTag) {
    Log::Error(std::string(key) + " is not a " + "Float" + " array");
    return Color::Clear();
  }
  if ((n - 1) / 4 < 4) return Color::Clear();
  return {GetFloat(&bytes[1]), GetFloat(&bytes[5]), GetFloat(&bytes[9]), GetFloat(&bytes[13])};
}

std::optional<Color> PackedColorCodec::TryDecode(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(text);
  if (!bytes || bytes->size() < kColorBytes || (bytes->size() - 1) % 4 != 0 || (*bytes)[0] != kFloatArrayTag)
    return std::nullopt;
  const std::uint8_t* b = bytes->data();
  return Color{GetFloat(b + 1), GetFloat(b + 5), GetFloat(b + 9), GetFloat(b + 13)};
}

}  // namespace slammed
