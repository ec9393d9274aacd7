// The cross-promotion panel switchers' start step.
#include "ads/mostrar_jogos.h"

namespace slammed {
namespace {

// The game ships on Android only, so the Android panel always wins. A panel the scene did not
// set is skipped rather than stopping the other one from switching.
void ShowAndroidPanel(const Ref<GameObject>& android, const Ref<GameObject>& ios) {
  if (android) android->SetActive(true);
  if (ios) ios->SetActive(false);
}

}  // namespace

void MostrarBannersNosso::Start() { ShowAndroidPanel(jogosAndroid, jogosIOS); }

void MostrarNossosJogos::Start() { ShowAndroidPanel(jogosAndroid, jogosIOS); }

}  // namespace slammed
