// PNG tEXt chunks: walking a PNG's chunks with every length and checksum checked, adding and finding text.
#include "workshop/png_text.h"

#include <array>
#include <cstring>

namespace slammed {

namespace {

// Embeds a keyword and its text in a PNG as a tEXt chunk and finds the text again. Both operations
// have Chunks walk the bytes first, so damaged input throws before any chunk is searched or
// copied. Chunk data and keywords are views into the caller's bytes, which must outlive them;
// results are separate copies. Crc32 serves both the check and the new chunk.
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t ReadBe32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         std::uint32_t{b[at + 3]};
}

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

struct Chunk {
  std::size_t start;  // offset of its length field
  std::size_t size;   // whole chunk: length, type, data, checksum
  std::string type;
  std::span<const std::uint8_t> data;
};

// Every chunk of a PNG, checked; throws PngError at the first fault.
std::vector<Chunk> Chunks(std::span<const std::uint8_t> png) {
  if (png.size() < kSignature.size() || std::memcmp(png.data(), kSignature.data(), kSignature.size()) != 0)
    throw PngError("not a PNG file (its signature is missing)");
  std::vector<Chunk> out;
  std::size_t at = kSignature.size();
  while (at < png.size()) {
    // The fixed parts take 12 bytes: length 4, type 4, checksum 4. With that many left, the reads
    // below stay in range and the next subtraction cannot wrap; with 20 left, a length up to 8
    // passes.
    if (png.size() - at < 12) throw PngError("PNG chunk at byte " + std::to_string(at) + " is cut short");
    const std::uint32_t length = ReadBe32(png, at);
    if (length > png.size() - at - 12)
      throw PngError("PNG chunk at byte " + std::to_string(at) + " claims more bytes than the file has");
    Chunk c{at, 12 + std::size_t{length}, std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
            png.subspan(at + 8, length)};
    // The checksum covers type and data but not the length field, hence the start at offset 4 and
    // the 4 extra bytes.
    if (Crc32(png.subspan(at + 4, 4 + length)) != ReadBe32(png, at + 8 + length))
      throw PngError("PNG chunk " + c.type + " at byte " + std::to_string(at) + " fails its checksum");
    out.push_back(c);
    at += c.size;
    // Bytes after IEND are neither checked nor kept, so EmbedPngText drops them from its result.
    if (out.back().type == "IEND") break;
  }
  if (out.empty() || out.front().type != "IHDR") throw PngError("PNG does not start with its IHDR chunk");
  if (out.back().type != "IEND") throw PngError("PNG has no IEND chunk");
  return out;
}

// The keyword of a tEXt chunk's data and where its text starts; nothing for a malformed chunk.
std::optional<std::pair<std::string_view, std::size_t>> TextKeyword(std::span<const std::uint8_t> data) {
  const auto* p = reinterpret_cast<const char*>(data.data());
  const void* nul = std::memchr(p, 0, data.size());
  if (!nul) return std::nullopt;
  // For data holding ab, a NUL and cde, n is 2 and the text starts at 3, just past the NUL.
  const std::size_t n = static_cast<const char*>(nul) - p;
  return std::pair{std::string_view(p, n), n + 1};
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and again on exit lets a caller pass an earlier result as crc and continue
  // over the next piece of data.
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::vector<std::uint8_t> EmbedPngText(std::span<const std::uint8_t> png, std::string_view keyword,
                                       std::string_view text) {
  if (keyword.empty() || keyword.size() > 79) throw PngError("a PNG text keyword has 1 to 79 characters");
  for (unsigned char ch : keyword)
    if (ch < 32 || (ch > 126 && ch < 161)) throw PngError("a PNG text keyword holds printable characters only");
  if (text.find('\0') != std::string_view::npos) throw PngError("PNG text may not hold a NUL character");
  const std::vector<Chunk> chunks = Chunks(png);
  std::vector<std::uint8_t> out(png.begin(), png.begin() + kSignature.size());
  for (const Chunk& c : chunks) {
    if (c.type == "tEXt")
      if (auto kw = TextKeyword(c.data); kw && kw->first == keyword) continue;  // replaced below
    // Chunks stops at the first IEND and requires one, so this branch runs exactly once, whether
    // or not an earlier chunk was dropped.
    if (c.type == "IEND") {
      std::vector<std::uint8_t> body = {'t', 'E', 'X', 't'};
      body.insert(body.end(), keyword.begin(), keyword.end());
      body.push_back(0);
      body.insert(body.end(), text.begin(), text.end());
      // The length field leaves out the type: keyword ab with text xyz gives a body of 4 + 2 + 1 +
      // 3 = 10 bytes and a length of 6.
      PutBe32(out, static_cast<std::uint32_t>(body.size() - 4));
      out.insert(out.end(), body.begin(), body.end());
      PutBe32(out, Crc32(body));
    }
    out.insert(out.end(), png.begin() + c.start, png.begin() + c.start + c.size);
  }
  return out;
}

// The whole chunk list is checked before the search, so a damaged chunk after the wanted text
// still throws.
std::optional<std::string> ReadPngText(std::span<const std::uint8_t> png, std::string_view keyword) {
  for (const Chunk& c : Chunks(png)) {
    if (c.type != "tEXt") continue;
    auto kw = TextKeyword(c.data);
    if (kw && kw->first == keyword)
      return std::string(reinterpret_cast<const char*>(c.data.data()) + kw->second, c.data.size() - kw->second);
  }
  return std::nullopt;
}

}  // namespace slammed
