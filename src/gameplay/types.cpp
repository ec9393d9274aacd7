// Registration of the gameplay components and of Carro's map operations.
#include "gameplay/types.h"

#include "ads/types.h"
#include "car/carro.h"
#include "car/types.h"
#include "gameplay/camera_print.h"
#include "gameplay/game_controller.h"
#include "gameplay/race_hooks.h"
#include "gameplay/spawn_controller.h"
#include "platform/engine/registry.h"
#include "platform/physics/types.h"
#include "platform/race/racer_statistics.h"
#include "platform/race/types.h"
#include "platform/ui/types.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/types.h"

namespace slammed {

// Registering again adds to each description (entries by name replace themselves), so this may
// run any number of times.
void RegisterGameplayTypes() {
  // Nothing here guards against a second run, so each call of this function repeats these six
  // registrations as well; they have to stay as repeatable as the entries below.
  RegisterCarTypes();
  RegisterAdsTypes();
  RegisterUiTypes();
  RegisterPhysicsTypes();
  RegisterVehicleTypes();
  RegisterRaceTypes();

  // Held by reference: the entries must land in the one global registry that the calls above and
  // the links registration also use.
  Registry& reg = Registry::Global();

  // Carro's entry holds the record's fields and the car's handlers; the map operations join it.
  reg.Type<Carro>("Carro")
      .Handler("SetTargetCamera", &Carro::SetTargetCamera)
      .Handler("Respawn", &Carro::Respawn)
      .Handler("InitIA", &Carro::InitIA);

  using S = SpawnController;
  // The position in nomeCarros is the car number, so reordering the list changes which car a saved
  // choice gives; with 3 names, a saved 5 has no entry and car 0 is created. A value loaded into
  // index lasts only until Start() overwrites it with the saved choice. SpawnTorviVeiculos, which
  // takes two arguments, gets no handler here.
  reg.Type<S>("SpawnController")
      .Field("SpawnPoint", &S::SpawnPoint)
      .Field("nomeCarros", &S::nomeCarros)
      .Field("index", &S::index)
      .Field("SpawnPointTorviVeiculos1", &S::SpawnPointTorviVeiculos1)
      .Field("SpawnPointTorviVeiculos2", &S::SpawnPointTorviVeiculos2)
      .Handler("SpawnNovo", &S::SpawnNovo)
      .Handler("SpawnMenu", &S::SpawnMenu)
      .Handler("Spawn", &S::Spawn);

  using G = GameController;
  // A dotted name takes two member pointers: the first picks premios in the controller, the second
  // sceneName inside Premios. The strings are separate from the C++ names, so renaming a member
  // leaves the registered name as it was.
  reg.Type<G>("GameController")
      .Field("premios.sceneName", &G::premios, &G::Premios::sceneName)
      .Field("colorsCars", &G::colorsCars)
      .Field("colorsWhells", &G::colorsWhells)
      .Field("audioListner", &G::audioListner)
      .Field("controllerButtons", &G::controllerButtons)
      .Field("fade", &G::fade)
      .Field("carro", &G::carro)
      .Field("carrosOponnents", &G::carrosOponnents)
      .Handler("DesativarFade", &G::DesativarFade)
      .Handler("LigarDesligarNeonCarro", &G::LigarDesligarNeonCarro)
      .Handler("LigarDesligarNeonOSC", &G::LigarDesligarNeonOSC)
      .Handler("GiroFlex", &G::GiroFlex)
      .Handler("SetFrontSuspension", &G::SetFrontSuspension)
      .Handler("SetRearSuspension", &G::SetRearSuspension)
      .Handler("Respawn", &G::Respawn)
      .Handler("RegularDistanciaCamera", &G::RegularDistanciaCamera)
      .Handler("FarClipCameras", &G::FarClipCameras);

  // The class adds no field or handler of its own here; its entry only names EngineSoundListener
  // as the base.
  reg.Type<AudioListnerController>("AudioListnerController").Base<EngineSoundListener>();

  // OnTriggerEnter is a virtual override of Component and needs no handler entry; only the
  // optional reference is registered.
  reg.Type<AtualizarStatistics>("AtualizarStatistics").Field("statistics", &AtualizarStatistics::statistics);
  reg.Type<StartingRaceCountDown>("StartingRaceCountDown")
      .Handler("StartCountDownAfterAnimation", &StartingRaceCountDown::StartCountDownAfterAnimation);

  using H = RaceMapHooks;
  // ResourceFolder and the car name are joined with nothing between them, so a replacement value
  // needs its closing slash, as in "PlayerVehicles/". countCarros is also the next free place in
  // carrosOponnents: starting at 2 would put the first opponent in entry 2. The race callbacks are
  // virtual overrides and have no handlers.
  reg.Type<H>("RaceMapHooks")
      .Field("nomeCarros", &H::nomeCarros)
      .Field("index", &H::index)
      .Field("ResourceFolder", &H::ResourceFolder)
      .Field("countCarros", &H::countCarros);

  using C = CameraPrint;
  // C::Carro is the struct nested in CameraPrint, not the car component. Both groups have members
  // such as canvasGeral and bntPrint, and an entry replaces an earlier one of the same name, so
  // the "carro." and "player." prefixes keep the two sets apart.
  reg.Type<C>("CameraPrint")
      .Field("carro.dashboard", &C::carro, &C::Carro::dashboard)
      .Field("carro.controllerButtons", &C::carro, &C::Carro::controllerButtons)
      .Field("carro.bntPrint", &C::carro, &C::Carro::bntPrint)
      .Field("carro.bntLogo", &C::carro, &C::Carro::bntLogo)
      .Field("carro.canvasGeral", &C::carro, &C::Carro::canvasGeral)
      .Field("carro.canvasLocaisMapa", &C::carro, &C::Carro::canvasLocaisMapa)
      .Field("player.canvasGeral", &C::player, &C::Player::canvasGeral)
      .Field("player.canvasLocaisMapa", &C::player, &C::Player::canvasLocaisMapa)
      .Field("player.bntPrint", &C::player, &C::Player::bntPrint)
      .Field("player.bntLogo", &C::player, &C::Player::bntLogo)
      .Field("player.cams", &C::player, &C::Player::cams)
      .Field("player.jumpButtom", &C::player, &C::Player::jumpButtom)
      .Field("player.joystickRegion", &C::player, &C::Player::joystickRegion)
      .Handler("EsconderMostrarUI", &C::EsconderMostrarUI)
      .Handler("EsconderMostrarUIPlayer", &C::EsconderMostrarUIPlayer)
      .Handler("DesativarBotoesAoEntrarNoCarro", &C::DesativarBotoesAoEntrarNoCarro)
      .Handler("AtivarBotoesAoEntrar", &C::AtivarBotoesAoEntrar);
}

}  // namespace slammed
