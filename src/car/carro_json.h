// The whole car record as JSON, field names as in the record (what the console's `car` shows).
#pragma once

#include "car/carro.h"
#include "platform/engine/registry.h"

namespace slammed {

// Every field of the record, nested by record ({"carro": {...}, "rodas": {...}, ...}); scene
// references appear as object paths, colours as [r, g, b, a], colour vectors as [x, y, z].
Json CarroRecordJson(const Carro& car);

}  // namespace slammed
