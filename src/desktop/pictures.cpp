// The pictures folder, photo file names and PNG writing.
#include "desktop/pictures.h"

#include <stb_image_write.h>

#include <ctime>
#include <cstdint>
#include <fstream>
#include <vector>

#include "workshop/png_text.h"

namespace slammed::desktop {

namespace fs = std::filesystem;

namespace {
// Picks a folder for photos, makes an unused file name in it and writes the pixels there as a PNG.
// The folder search goes from the most specific setting to the most general, and each environment
// path passes through Absolute, which treats unset, empty and relative values alike as missing.
std::optional<fs::path> Absolute(const std::optional<std::string>& v) {
  if (v && !v->empty() && fs::path(*v).is_absolute()) return fs::path(*v);
  return std::nullopt;
}
}  // namespace

fs::path PicturesFolder(const EnvLookup& env) {
  if (auto p = Absolute(env("XDG_PICTURES_DIR"))) return *p;
  const std::optional<std::string> home = env("HOME");
  fs::path config;
  if (auto c = Absolute(env("XDG_CONFIG_HOME"))) config = *c;
  else if (home && !home->empty()) config = fs::path(*home) / ".config";
  if (!config.empty()) {
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      const std::string key = "XDG_PICTURES_DIR=";
      // Only lines that start with the key count, so commented-out entries are passed over.
      if (line.rfind(key, 0) != 0) continue;
      std::string v = line.substr(key.size());
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      // With HOME=/home/u, "$HOME/Photos" loses its five-character prefix and becomes
      // /home/u/Photos.
      if (v.rfind("$HOME", 0) == 0 && home) v = *home + v.substr(5);
      std::error_code ec;
      // An entry naming a folder that does not exist is passed over, and the search goes on to the
      // data folder.
      if (fs::path(v).is_absolute() && fs::is_directory(v, ec)) return v;
    }
  }
  if (auto d = Absolute(env("XDG_DATA_HOME"))) return *d / "slammed";
  if (home && !home->empty()) return fs::path(*home) / ".local" / "share" / "slammed";
  return {};
}

fs::path PhotoPath(const fs::path& folder, long long unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // The stamp is in UTC, so it does not depend on the local time zone.
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path p = folder / ("slammed-" + std::string(stamp) + ".png");
  std::error_code ec;
  // Numbering starts at 2 because the plain name counts as the first photo of that second.
  for (int n = 2; fs::exists(p, ec); ++n) p = folder / ("slammed-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  return p;
}

bool WritePng(const fs::path& file, int width, int height, const unsigned char* rgba, std::string_view buildCode) {
  std::vector<std::uint8_t> png;
  // The encoder may deliver its output in several pieces, so each is added to the end of the
  // vector.
  auto append = [](void* to, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(to);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4) == 0) return false;
  if (!buildCode.empty()) png = EmbedPngText(png, kBuildCodeKeyword, buildCode);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Flushing first brings out errors still held back by buffering, so the result covers the whole
  // write.
  return static_cast<bool>(out.flush());
}

}  // namespace slammed::desktop
