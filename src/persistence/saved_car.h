// SavedCar: what the save controller needs of the car it serves, declared here so persistence
// never reaches into the car's own code (the car builds on persistence, not the other way).
#pragma once

#include <cstdint>

#include "platform/engine/component.h"

namespace slammed {

// The record's values that stand for absent per-car entries.
struct SavedCarDefaults {
  std::int32_t wheel = 0;       // the standard wheel model
  std::int32_t engineNote = 0;  // the standard engine note
  std::int32_t tyreSize = 0;    // the tyre-size code
  std::int32_t driveType = 0;   // 1 front, 2 rear, 3 all
  float frontWheelOffset = 0;
  float rearWheelOffset = 0;
};

// A car the save controller can serve: the skin number ends every per-car key, the defaults
// answer entries never written.
class SavedCar : public Component {
 public:
  virtual std::int32_t SkinNumber() const = 0;
  virtual SavedCarDefaults StoredDefaults() const = 0;
};

}  // namespace slammed
