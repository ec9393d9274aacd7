// The UI font: DejaVu Sans from the system, with the glyphs Portuguese text needs.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "frontend/ui.h"

namespace slammed::frontend {
namespace {

// Where Debian's fonts-dejavu-core puts the font (and where other systems often do).
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

// Basic Latin, Latin-1 Supplement, Latin Extended-A, general punctuation (dashes, quotes, the
// ellipsis) and the euro sign.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};

// Glyphs are rasterised at this size; the UI draws text scaled from it.
constexpr float kFontPixels = 40;

}  // namespace

void LoadUiFonts(ImGuiIO& io) {
  const char* found = nullptr;
  for (const char* p : kFontPaths) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) {
      found = p;
      break;
    }
  }
  if (!found)
    throw UiFontError(std::string("the UI font DejaVuSans.ttf is missing (looked in ") + kFontPaths[0] +
                      "); install the package fonts-dejavu-core");
  // Read here rather than by ImGui, whose loader asserts on a file it cannot read.
  std::ifstream in(found, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static constexpr char kTrueType[] = {0, 1, 0, 0};
  if (!in || bytes.size() < 12 || std::memcmp(bytes.data(), kTrueType, 4) != 0)
    throw UiFontError(std::string("the UI font ") + found + " is not a readable TrueType file");
  ImFontConfig config;
  config.OversampleH = 2;
  config.OversampleV = 1;
  // The atlas owns and frees the copy.
  void* data = IM_ALLOC(bytes.size());
  std::memcpy(data, bytes.data(), bytes.size());
  ImFont* font = io.Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), kFontPixels, &config, kGlyphRanges);
  if (!font) throw UiFontError(std::string("the UI font ") + found + " could not be read");
  io.FontDefault = font;
}

}  // namespace slammed::frontend
