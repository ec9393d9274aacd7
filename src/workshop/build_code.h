// Build codes: a car and skin's workshop values that differ from stock as one short, versioned, checksummed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "workshop/workshop_controls.h"

namespace slammed {

class Carro;
class WorkshopHistory;

// A code that cannot be read or may not be applied; the message is the reason, for the player.
class BuildCodeError : public GameError {
 public:
  using GameError::GameError;
};

// What a code carries.
struct BuildCode {
  static constexpr int kVersion = 1;
  int idCarro = 0;
  int numSkin = 0;
  // Made on a police skin: the build carries the skin's light bar, which only a police skin may take.
  bool policia = false;
  // Every value that differed from the car's stock, by control.
  std::vector<std::pair<const WorkshopControl*, ControlValue>> values;
};

// "SLM1-" then Base64 of: car number (2 bytes), skin (1 byte), flags (1 byte), then per value a
// tag byte and the value (float32 or four float32 little-endian, one byte for a whole number,
// nothing for a switch, whose state is in the tag), then the CRC-32 of everything before it.
std::string EncodeBuildCode(const BuildCode& code);
// Throws BuildCodeError naming what is wrong: not a build code, an unknown version, a damaged
// code (bad checksum), or a value the version does not know.
BuildCode DecodeBuildCode(std::string_view text);

// Whether skin `numSkin` of `carro` is a police skin (it carries the light bar).
bool IsPoliceSkin(const Carro& carro, int numSkin);

// The build of the workshop's car and skin as stored now.
BuildCode CurrentBuild(const WorkshopContext& w);

// The build code of the current car and skin wherever it is (a photo carries it), or empty when
// there is no current car linked to a store.
std::string CurrentBuildCode(World& world);

// The result of an import: the car and skin it went to and the values clamped into range.
struct ImportReport {
  int idCarro = 0;
  int numSkin = 0;
  int applied = 0;  // controls whose value changed
  std::vector<std::string> clamped;  // "aro 1.5 -> 1"
};

// Applies a code to the workshop's current car and shown skin as one undoable step: each control
// in the code gets its value (clamped to the control's range for this car), every other control
// its stock value, each through its own operation and stored at once. Checked first, and refused
// with a BuildCodeError and nothing applied: the code reads (version, checksum), its car exists
// in the loaded scenes, the current car and its shown skin are unlocked (a code never unlocks),
// and a police build goes only onto a police skin.
ImportReport ImportBuildCode(WorkshopHistory& history, std::string_view text);

}  // namespace slammed
