// LoadingBarScript: the scene change (ads, panel, background load) and the bar that follows it.
#include "menu/loading_bar_script.h"

#include <cmath>

#include "ads/admob_ads.h"
#include "platform/core/errors.h"
#include "platform/engine/singleton.h"

namespace slammed {

namespace {

float Clamp01(float v) {
  if (!(v > 0)) return 0;  // also not-a-number
  return v < 1 ? v : 1;
}

}  // namespace

float LoadingFill(float progress) { return Clamp01(progress / 0.9f); }

std::string LoadingLabel(float fill) {
  const float x = Clamp01(fill) * 100.0f;
  // Round half to even, independent of the floating-point rounding mode.
  const float base = std::floor(x);
  const float resto = x - base;
  long n = static_cast<long>(base);
  if (resto > 0.5f || (resto == 0.5f && n % 2 != 0)) ++n;
  return std::to_string(n) + "%";
}

void LoadingBarScript::Start() {
  if (sliderBar) sliderBar->gameObject().SetActive(false);
}

void LoadingBarScript::IrMenu() { MudarPara(LoadingSceneName); }

void LoadingBarScript::MudarCena() { MudarPara(LoadingSceneName); }

void LoadingBarScript::IrParaMapa(std::string nomeMapa) { MudarPara(nomeMapa); }

void LoadingBarScript::MudarPara(const std::string& cena) {
  // Only a service that already exists is asked; an ad failure never holds up the scene change.
  if (AdmobAds* ads = SceneSingleton<AdmobAds>::Instance()) {
    world().Guard("LoadingBarScript: interstitial before loading \"" + cena + "\"", [&] {
      if (ads->mBannerAd) ads->HideBanner();
      ads->ShowInterestitial();
    });
  }
  if (panelLoading) panelLoading->SetActive(true);

  std::shared_ptr<const SceneLoad> load;
  try {
    load = world().LoadSceneAsync(cena);
  } catch (const ContentError&) {
    // Nothing is loading, so the panel must not stay over the screen.
    if (panelLoading) panelLoading->SetActive(false);
    throw;
  }
  StartRoutine(AcompanharCarga(std::move(load)));
}

Routine LoadingBarScript::AcompanharCarga(std::shared_ptr<const SceneLoad> load) {
  while (!load->IsDone()) {
    const float fill = LoadingFill(load->Progress());
    if (loadingBar) loadingBar->SetFillAmount(fill);
    if (loadingText) loadingText->SetText(LoadingLabel(fill));
    co_await NextFrame{};
  }
}

}  // namespace slammed
