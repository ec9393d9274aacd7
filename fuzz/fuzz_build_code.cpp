// Fuzzes the build-code reader and the PNG text reader with arbitrary bytes: each either reads or refuses, and what reads round-trips.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workshop/build_code.h"
#include "workshop/png_text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Values compare by their bits, so a NaN in a code still has to come back as itself.
bool SameBits(const slammed::ControlValue& a, const slammed::ControlValue& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  if (auto* c = std::get_if<slammed::Color>(&a)) {
    const auto& d = std::get<slammed::Color>(b);
    return std::bit_cast<std::uint32_t>(c->r) == std::bit_cast<std::uint32_t>(d.r) &&
           std::bit_cast<std::uint32_t>(c->g) == std::bit_cast<std::uint32_t>(d.g) &&
           std::bit_cast<std::uint32_t>(c->b) == std::bit_cast<std::uint32_t>(d.b) &&
           std::bit_cast<std::uint32_t>(c->a) == std::bit_cast<std::uint32_t>(d.a);
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const slammed::BuildCode code = slammed::DecodeBuildCode(text);
    const slammed::BuildCode again = slammed::DecodeBuildCode(slammed::EncodeBuildCode(code));
    Check(again.idCarro == code.idCarro && again.numSkin == code.numSkin && again.policia == code.policia);
    Check(again.values.size() == code.values.size());
    for (std::size_t i = 0; i < code.values.size(); ++i)
      Check(again.values[i].first == code.values[i].first && SameBits(again.values[i].second, code.values[i].second));
  } catch (const slammed::BuildCodeError&) {
  }

  const std::span<const std::uint8_t> bytes(data, size);
  try {
    (void)slammed::ReadPngText(bytes, slammed::kBuildCodeKeyword);
    // A PNG that reads takes a code and gives it back.
    const auto withCode = slammed::EmbedPngText(bytes, slammed::kBuildCodeKeyword, "SLM1-code");
    Check(slammed::ReadPngText(withCode, slammed::kBuildCodeKeyword) == std::string("SLM1-code"));
  } catch (const slammed::PngError&) {
  }
  return 0;
}
