// Registers the car subsystem's component types with the type registry.
#pragma once

namespace slammed {

// The car record's content fields (everything a car resource authors), by dotted names such as
// "rodas.tamanhoPneu". Idempotent; tests and the app call it before loading content.
void RegisterCarRecordTypes();

// Every car component type: Carro (record fields and its handlers), ColorPicker, CarrosSkinItens
// and LensFlareGiroFlex. Calls RegisterCarRecordTypes. Idempotent.
void RegisterCarTypes();

class ContentLibrary;
// Refuses, at load, every template answering "Carros/" or "PlayerVehicles/" that lacks a part the
// car's behaviour needs, naming the file, the JSON path and what is missing.
void AddCarTemplateValidators(ContentLibrary& library);

}  // namespace slammed
