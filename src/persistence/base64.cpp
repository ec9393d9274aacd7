// Standard Base64 encoding and strict decoding.
#include "persistence/base64.h"

#include <array>

namespace slammed {
namespace {

// Converts bytes to Base64 text and back, passing three bytes or four characters at a time through
// a 24-bit group. Encoding indexes this alphabet directly, and decoding uses an inverse table
// built from it at compile time. Base64DecodeTo does all the checking; Base64Decode sizes a
// vector, calls it and trims the result.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 for everything else.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four characters per started group of three: 17 bytes give (17 + 2) / 3 * 4 = 24.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t g = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(g >> 18) & 63];
    out += kAlphabet[(g >> 12) & 63];
    out += kAlphabet[(g >> 6) & 63];
    out += kAlphabet[g & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t g = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) g |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(g >> 18) & 63];
    out += kAlphabet[(g >> 12) & 63];
    out += rest == 2 ? kAlphabet[(g >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::size_t> Base64DecodeTo(std::string_view text, std::span<std::uint8_t> out) {
  // The room asked for ignores padding, so up to two bytes of it may stay unwritten.
  if (text.size() % 4 != 0 || out.size() < text.size() / 4 * 3) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::size_t used = last ? 4 - pad : 4;  // characters of this group that carry bits
    std::uint32_t g = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::int8_t v = 0;
      // Padding positions add zero bits; a "=" anywhere else reaches the table and is refused as
      // -1.
      if (k < used) {
        v = kDecode[static_cast<unsigned char>(text[i + k])];
        if (v < 0) return std::nullopt;
      }
      g = (g << 6) | static_cast<std::uint32_t>(v);
    }
    // Two characters carry 12 bits for one byte, so four are surplus: "QQ==" gives 0x41, while
    // "QR==" is refused.
    if (used == 2 && (g & 0xFFFF) != 0) return std::nullopt;
    if (used == 3 && (g & 0xFF) != 0) return std::nullopt;
    out[n++] = static_cast<std::uint8_t>(g >> 16);
    if (used >= 3) out[n++] = static_cast<std::uint8_t>(g >> 8);
    if (used == 4) out[n++] = static_cast<std::uint8_t>(g);
  }
  return n;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  std::optional<std::size_t> n = Base64DecodeTo(text, out);
  if (!n) return std::nullopt;
  out.resize(*n);
  return out;
}

}  // namespace slammed
