// Registration of the car's component types, and the load-time check of car templates.
#include <string>
#include <typeindex>

#include "car/carro.h"
#include "car/carros_skin_itens.h"
#include "car/color_picker.h"
#include "car/lens_flare_giro_flex.h"
#include "car/types.h"
#include "platform/anim/types.h"
#include "platform/content/content_library.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene.h"
#include "platform/render/types.h"
#include "platform/ui/types.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/types.h"

namespace slammed {

namespace {

// The record registers every field of Carro; the behaviour's handlers join that same
// entry (registering a type again adds to it).
TypeBuilder<Carro> CarroEntry() { return Registry::Global().Type<Carro>("Carro"); }

}  // namespace

// Fills the global registry in two stages: the platform's render, animation, UI and vehicle types
// together with the car record first, then the named handlers and the car's helper components. The
// record holds references to platform types such as Animator, Light and VehicleRig, so their
// registrations run ahead of it.
void RegisterCarTypes() {
  RegisterRenderTypes();
  RegisterAnimTypes();
  RegisterUiTypes();
  RegisterVehicleTypes();
  RegisterCarRecordTypes();

  // The string is the name a handler is registered under, and the compiler checks only the member
  // pointer beside it, so a misspelt name still builds. LigarPecasDeArranque passes
  // "DesativarAnimatorRodas" to Invoke as text, so the two spellings must stay equal. Request and
  // apply steps are separate entries because their effects differ: MudarTamanhoRoda with code 8
  // stores 8 and then sets scale 1.2 and radius 0.4819072, while MudarTamanhoRodaAplicar only
  // reapplies the code already in the record. Init can run again because it puts the resource's
  // tyre code and drive type back before reading the stored ones.
  CarroEntry()
      // Paint and glass.
      .Handler("MudarCorCarro", &Carro::MudarCorCarro)
      .Handler("MudarCorCarroAplicar", &Carro::MudarCorCarroAplicar)
      .Handler("MudarCorVidro", &Carro::MudarCorVidro)
      .Handler("MudarCorVidroAplicar", &Carro::MudarCorVidroAplicar)
      .Handler("MudarCorRoda", &Carro::MudarCorRoda)
      .Handler("MudarCorRodaAplicar", &Carro::MudarCorRodaAplicar)
      // Wheels, tyres and stance.
      .Handler("TamanhoAro", &Carro::TamanhoAro)
      .Handler("TalaRoda", &Carro::TalaRoda)
      .Handler("PosicaoRodaCarroFrente", &Carro::PosicaoRodaCarroFrente)
      .Handler("PosicaoRodaCarroTras", &Carro::PosicaoRodaCarroTras)
      .Handler("MudarTamanhoRoda", &Carro::MudarTamanhoRoda)
      .Handler("MudarTamanhoRodaAplicar", &Carro::MudarTamanhoRodaAplicar)
      .Handler("MudarRodaCarro", &Carro::MudarRodaCarro)
      .Handler("MudarRodaCarroAplicar", &Carro::MudarRodaCarroAplicar)
      .Handler("AtivarAnimatorRodas", &Carro::AtivarAnimatorRodas)
      .Handler("DesativarAnimatorRodas", &Carro::DesativarAnimatorRodas)
      // Engine note, drive type, neon, light bar.
      .Handler("MudarRonco", &Carro::MudarRonco)
      .Handler("MudarRoncoAplicar", &Carro::MudarRoncoAplicar)
      .Handler("MudarTracao", &Carro::MudarTracao)
      .Handler("MudarTracaoAplicar", &Carro::MudarTracaoAplicar)
      .Handler("NeonCarro", &Carro::NeonCarro)
      .Handler("NeonCarroAplicar", &Carro::NeonCarroAplicar)
      .Handler("OscilarNeonCarro", &Carro::OscilarNeonCarro)
      .Handler("LigarGiroFlex", &Carro::LigarGiroFlex)
      // Start-up.
      .Handler("Init", &Carro::Init);

  Registry& reg = Registry::Global();
  // These three fields share their names with members of Carro's carroSkin but belong to a
  // separate component, so a value set on one does not reach the other.
  reg.Type<CarrosSkinItens>("CarrosSkinItens")
      .Field("skinItem", &CarrosSkinItens::skinItem)
      .Field("animatorSkinItem", &CarrosSkinItens::animatorSkinItem)
      .Field("policia", &CarrosSkinItens::policia)
      .Handler("AtivarItens", &CarrosSkinItens::AtivarItens)
      .Handler("GiroFlex", &CarrosSkinItens::GiroFlex);

  // Registers data only; no handler of this type is bound by name.
  reg.Type<LensFlareGiroFlex>("LensFlareGiroFlex")
      .Field("mainCamera", &LensFlareGiroFlex::mainCamera)
      .Field("refreshRate", &LensFlareGiroFlex::refreshRate)
      .Field("lensFlare", &LensFlareGiroFlex::lensFlare)
      .Field("flareBrightness", &LensFlareGiroFlex::flareBrightness);

  // SetEnabled is bound through Component's member pointer, so this entry exposes the inherited
  // switch under ColorPicker's own name.
  reg.Type<ColorPicker>("ColorPicker")
      .Base<ColorPickerWidget>()
      .Field("carro", &ColorPicker::carro)
      .Field("corCarro", &ColorPicker::corCarro)
      .Field("corRoda", &ColorPicker::corRoda)
      .Field("corVidro", &ColorPicker::corVidro)
      .Field("corNeon", &ColorPicker::corNeon)
      .Field("corFarolCarro", &ColorPicker::corFarolCarro)
      .Field("carretinha", &ColorPicker::carretinha)
      .Field("corLedSom", &ColorPicker::corLedSom)
      .Field("corCarretinha", &ColorPicker::corCarretinha)
      .Field("corRodaCarretinha", &ColorPicker::corRodaCarretinha)
      .Field("corLedSomCarretinha", &ColorPicker::corLedSomCarretinha)
      .Field("metalico", &ColorPicker::metalico)
      .Field("brilho", &ColorPicker::brilho)
      .Field("alfaVidro", &ColorPicker::alfaVidro)
      .Handler("SetEnabled", &Component::SetEnabled);
}

}  // namespace slammed
