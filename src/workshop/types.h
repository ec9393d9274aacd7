// Registration of the workshop's component types.
#pragma once

namespace slammed {

// Registers Oficina, AtualizarSlidesCarro, IntensidadeCorVidros, MixerControllerSOM and
// ScrollSnapRect with their scene fields and handlers. Idempotent.
void RegisterWorkshopTypes();

}  // namespace slammed
