// UTF-8 text as characters: well-formed sequences, character counts and cuts, printable escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace slammed::utf8 {

// Length of the well-formed UTF-8 sequence that starts at s[i] (1 to 4), or 0 when the bytes there
// are not one: a stray continuation byte, a truncated sequence, an overlong form, a surrogate or a
// code point past U+10FFFF.
inline std::size_t SequenceAt(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

inline bool Valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceAt(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Characters in `s`; each byte that is not part of a well-formed sequence counts as one.
inline std::size_t Count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    const std::size_t n = SequenceAt(s, i);
    i += n == 0 ? 1 : n;
  }
  return count;
}

// The bytes of the first `characters` characters of `s` (counted as Count does): a cut there
// never splits a character.
inline std::size_t PrefixBytes(std::string_view s, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t c = 0; c < characters && i < s.size(); ++c) {
    const std::size_t n = SequenceAt(s, i);
    i += n == 0 ? 1 : n;
  }
  return i;
}

// `s` with every byte that is not part of a well-formed sequence written as the four characters
// \xHH, so text from anywhere (a name typed in Latin-1) can be printed and put in JSON.
inline std::string Printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceAt(s, i);
    if (n == 0) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace slammed::utf8
