// PNG text chunks: a build code carried inside a photo's PNG bytes, and read back out of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/errors.h"

namespace slammed {

// Bytes that are not a well-formed PNG (signature, chunk lengths, chunk checksums, IHDR first, IEND last).
class PngError : public GameError {
 public:
  using GameError::GameError;
};

// CRC-32 (the polynomial PNG and zip use).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The keyword of the text chunk that carries a build code.
inline constexpr std::string_view kBuildCodeKeyword = "slammed build";

// `png` with a tEXt chunk `keyword` = `text` right before IEND, replacing any earlier chunk of
// that keyword. Throws PngError for bytes that are not a PNG, and for a keyword (1 to 79
// printable Latin-1 characters) or text (no NUL) a tEXt chunk cannot hold.
std::vector<std::uint8_t> EmbedPngText(std::span<const std::uint8_t> png, std::string_view keyword,
                                       std::string_view text);
// The text of the first tEXt chunk named `keyword`, or nothing. Throws PngError for bytes that
// are not a PNG.
std::optional<std::string> ReadPngText(std::span<const std::uint8_t> png, std::string_view keyword);

}  // namespace slammed
