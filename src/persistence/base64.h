// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the packed preference entries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slammed {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the length must be a multiple of 4, only the alphabet may appear, "=" only as
// the last one or two characters, and the unused bits of the last group must be zero. So every
// text that decodes is exactly what Base64Encode makes of its bytes. Nothing for any other text.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
// The same decoding into `out`, which must hold text.size() / 4 * 3 bytes; the count written, or
// nothing for text that does not decode.
std::optional<std::size_t> Base64DecodeTo(std::string_view text, std::span<std::uint8_t> out);

}  // namespace slammed
