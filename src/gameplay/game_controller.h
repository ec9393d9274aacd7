// GameController: the map's controller (fade, player vehicle, in-game buttons, scene data for the race hooks and opponents), and the listener marker.
#pragma once

#include <string>
#include <vector>

#include "car/carro.h"
#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/vehicle/engine_sound.h"

namespace slammed {

class Slider;

// Marks the object engine sounds measure their distance to. Being the engine-sound kit's listener
// marker, a note's synthesizer without a listener of its own takes this object when it starts.
class AudioListnerController : public EngineSoundListener {
 public:
  static AudioListnerController* Instance();
};

// One per map scene. Starts after the spawner and the cars (250), so the car it registers exists.
// Every handler acts on the current car (Carro::Instance()) and does nothing while there is none,
// except Respawn, which acts on the save controller's car, the player's car of a race.
class GameController : public Component, public Carro::PaletasCarrosIA {
 public:
  struct Premios {
    std::string sceneName;  // the map that winning a race here unlocks
  };

  // The scene's controller, or nullptr on scenes without one (menu, workshop).
  static GameController* Instance();

  int ExecutionOrder() const override { return 250; }
  // Gives audioListner the listener marker when it has none, before any engine note starts.
  void Awake() override;
  // Fade shown for 3 seconds; carro = the current car's object, registered as the player vehicle.
  void Start() override;

  void DesativarFade();
  // Flips the neon on or off (installed or not) and always ends its pulse.
  void LigarDesligarNeonCarro();
  void LigarDesligarNeonOSC();
  void GiroFlex();
  // Ride height to the rig (0 or less becomes 0.05 there), then the slider value, unchanged, to the store.
  void SetFrontSuspension(Slider& slider);
  void SetRearSuspension(Slider& slider);
  void Respawn();
  // Camera buttons the maps carry; they change nothing.
  void RegularDistanciaCamera(Slider& slider);
  void FarClipCameras();

  // Carro::PaletasCarrosIA: the opponents' palettes.
  const std::vector<Color>& CoresCarrosIA() const override { return colorsCars; }
  const std::vector<Color>& CoresRodasIA() const override { return colorsWhells; }

  Premios premios;
  std::vector<Color> colorsCars;
  std::vector<Color> colorsWhells;
  Ref<GameObject> audioListner;
  Ref<GameObject> controllerButtons;
  Ref<GameObject> fade;
  Ref<GameObject> carro;
  // Filled by the race hooks in creation order; grows when a race brings more opponents.
  std::vector<Ref<Carro>> carrosOponnents = std::vector<Ref<Carro>>(5);
};

}  // namespace slammed
