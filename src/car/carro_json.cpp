// The car record's readout: the registered record fields, dumped through the registry.
#include "car/carro_json.h"

namespace slammed {

Json CarroRecordJson(const Carro& car) { return Registry::Global().Dump(car); }

}  // namespace slammed
