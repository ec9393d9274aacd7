// Where photos go: the player's pictures folder (XDG), else the game's data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace slammed::desktop {

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// $XDG_PICTURES_DIR, else XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs) when that folder exists, else $XDG_DATA_HOME/slammed (or
// ~/.local/share/slammed). Empty when neither HOME nor an absolute XDG path is known.
std::filesystem::path PicturesFolder(const EnvLookup& env);

// A new file name in `folder` for a photo taken at `unixSeconds` ("slammed-20261224-130501.png",
// with "-2", "-3" ... when taken).
std::filesystem::path PhotoPath(const std::filesystem::path& folder, long long unixSeconds);

// Writes RGBA pixels (top row first) as a PNG; false when the file cannot be written. A non-empty
// `buildCode` rides along in a text chunk, so `import` can read the car's build back from the photo.
bool WritePng(const std::filesystem::path& file, int width, int height, const unsigned char* rgba,
              std::string_view buildCode = {});

}  // namespace slammed::desktop
