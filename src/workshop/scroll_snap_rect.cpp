// ScrollSnapRect: page layout, jumps, glides, fast swipes, page icons, end indicators and the workshop item source.
#include "workshop/scroll_snap_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "car/carro.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "workshop/oficina.h"

namespace slammed {

namespace {

// A rectangle side in whole pixels, truncated toward zero; a side that is not a number counts
// as 0 and an absurd one is capped, so the page arithmetic below cannot overflow.
std::int64_t PixelsInteiros(float v) {
  if (!std::isfinite(v)) return 0;
  constexpr double kMax = 1 << 24;
  return static_cast<std::int64_t>(std::clamp(std::trunc(static_cast<double>(v)), -kMax, kMax));
}

void Interagivel(const Ref<Button>& botao, bool on) {
  if (Button* b = botao.get()) b->SetInteractable(on);
}

}  // namespace

Vec2 ScrollSnapRect::ContentPosition() const {
  RectTransform* c = _container.get();
  return c ? c->anchoredPosition : Vec2{};
}

void ScrollSnapRect::LerItensDoCarro() {
  Carro* c = Carro::Instance().get();
  if (!c) throw GameError("ScrollSnapRect: workshop items need a current car");
  // Later flags replace the values of earlier ones.
  if (rodas) {
    qtdItens = c->rodas.qtdRodasCarro;
    itemSelecionado = c->rodas.rodaSelecionada;
  }
  if (tamanhoRodas) {
    qtdItens = 12;
    itemSelecionado = c->rodas.tamanhoPneu;
  }
  if (sonsRonco) {
    qtdItens = c->ronco.qtdRoncos;
    itemSelecionado = c->ronco.roncoSelecionado;
  }
}

void ScrollSnapRect::OnEnable() {
  // The first enable comes before the start and does nothing; later ones re-read the car.
  if (attInfos) InitOficina();
  attInfos = true;
}

void ScrollSnapRect::Start() {
  if (!_scrollRectComponent) _scrollRectComponent = GetComponent<ScrollRect>();
  if (!_scrollRectRect) _scrollRectRect = GetComponent<RectTransform>();
  ScrollRect* sr = _scrollRectComponent.get();
  _container = sr ? sr->content : Ref<RectTransform>();
  _pageCount = _container ? _container->gameObject().ChildCount() : 0;

  if (carro) LerItensDoCarro();

  _horizontal = !(sr && sr->vertical && !sr->horizontal);

  _lerp = false;
  SetPagePositions();
  SetPage(itemSelecionado);
  InitPageSelection();
  if (_showPageSelection) SetPageSelection(startingPage);

  Ref<ScrollSnapRect> self(this);
  if (Button* b = nextButton.get())
    b->onClick.AddListener([self] {
      if (ScrollSnapRect* s = self.get()) s->NextScreen();
    });
  if (Button* b = prevButton.get())
    b->onClick.AddListener([self] {
      if (ScrollSnapRect* s = self.get()) s->PreviousScreen();
    });
}

void ScrollSnapRect::SetPagePositions() {
  _pagePositions.clear();
  RectTransform* content = _container.get();
  if (!content) return;
  Vec2 viewSize = _scrollRectRect ? _scrollRectRect->size : Vec2{};
  const std::int64_t pages = _pageCount;
  std::int64_t w = 0, h = 0, offset = 0, W = 0, H = 0;
  if (_horizontal) {
    w = PixelsInteiros(viewSize.x);
    offset = w / 2;
    W = w * pages;
    _fastSwipeThresholdMaxLimit = static_cast<std::int32_t>(w);
  } else {
    h = PixelsInteiros(viewSize.y);
    offset = h / 2;
    H = h * pages;
    _fastSwipeThresholdMaxLimit = static_cast<std::int32_t>(h);
  }
  content->size = {static_cast<float>(W), static_cast<float>(H)};
  content->anchoredPosition = {static_cast<float>(W / 2), static_cast<float>(H / 2)};

  GameObject& holder = content->gameObject();
  for (std::int64_t i = 0; i < pages; ++i) {
    Vec2 pos = _horizontal ? Vec2{static_cast<float>(i * w - W / 2 + offset), 0.0f}
                           : Vec2{0.0f, static_cast<float>(-(i * h - H / 2 + offset))};
    if (auto* page = holder.Child(static_cast<int>(i)).GetComponent<RectTransform>()) page->anchoredPosition = pos;
    _pagePositions.push_back(-pos);
  }
}

void ScrollSnapRect::SetPage(int index) {
  Log::Info("Item atual: " + std::to_string(index));
  if (_pagePositions.empty() || !_container) return;
  const int p = std::clamp(index, 0, static_cast<int>(_pagePositions.size()) - 1);
  _container->anchoredPosition = _pagePositions[p];
  _currentPage = p;
  AtualizarIndicadores(p);
}

void ScrollSnapRect::LerpToPage(int index) {
  if (_pagePositions.empty() || !_container) return;
  int last = static_cast<int>(_pagePositions.size()) - 1;
  // A workshop list has pages for the car with the most items; a swipe on another car stops at
  // its own last item, so no number it does not have is applied and stored.
  if (carro && qtdItens >= 0) last = std::min(last, qtdItens);
  const int p = std::clamp(index, 0, last);
  _lerpTo = _pagePositions[p];
  _lerp = true;
  // The scroll view's own inertia would keep pushing the content past the page the glide goes to.
  if (ScrollRect* sr = _scrollRectComponent.get()) sr->StopMovement();
  _currentPage = p;
  AtualizarIndicadores(p);
  if (!carro) return;
  // The item is applied as the glide starts, not when it ends.
  Oficina* oficina = Oficina::Instance();
  if (!oficina) throw GameError("ScrollSnapRect: workshop items need an Oficina in the loaded scenes");
  if (rodas) oficina->MudarRoda(p);
  if (tamanhoRodas) oficina->TamanhoRodaCarro(p);
  if (sonsRonco) oficina->MudarRoncoCarro(p);
}

void ScrollSnapRect::AtualizarIndicadores(int page) {
  if (page >= 1) {
    SetActiveIfPresent(bntFalsoCima, true);
    Interagivel(prevButton, true);
  }
  if (page == 0) {
    SetActiveIfPresent(bntFalsoCima, false);
    Interagivel(prevButton, false);
  }
  if (page == qtdItens) {
    SetActiveIfPresent(bntFalsoBaixo, false);
    Interagivel(nextButton, false);
  }
  if (page < qtdItens) {
    SetActiveIfPresent(bntFalsoBaixo, true);
    Interagivel(nextButton, true);
  }
}

void ScrollSnapRect::Update() {
  if (!_lerp) return;
  RectTransform* content = _container.get();
  if (!content) {
    _lerp = false;
    return;
  }
  const float dt = static_cast<float>(world().DeltaTime());
  const float t = std::clamp(decelerationRate * dt, 0.0f, 1.0f);
  content->anchoredPosition = Vec2::Lerp(content->anchoredPosition, _lerpTo, t);
  if ((content->anchoredPosition - _lerpTo).SqrMagnitude() < 0.25f) {
    content->anchoredPosition = _lerpTo;
    _lerp = false;
    if (ScrollRect* sr = _scrollRectComponent.get()) sr->SetVelocity({});
  }
  if (_showPageSelection) SetPageSelection(GetNearestPage());
}

int ScrollSnapRect::GetNearestPage() const {
  const Vec2 pos = ContentPosition();
  int nearest = _currentPage;
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < _pagePositions.size(); ++i) {
    float d = (pos - _pagePositions[i]).SqrMagnitude();
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void ScrollSnapRect::InitPageSelection() {
  GameObject* icons = pageSelectionIcons.get();
  _showPageSelection = unselectedPage && selectedPage && icons && icons->ChildCount() == _pageCount;
  if (!_showPageSelection) return;
  _previousPageSelectionIndex = -1;
  _pageSelectionImages.clear();
  for (int i = 0; i < icons->ChildCount(); ++i) _pageSelectionImages.push_back(icons->Child(i).GetComponent<Image>());
}

void ScrollSnapRect::SetPageSelection(int index) {
  if (index == _previousPageSelectionIndex) return;
  auto image = [&](int i) -> Image* {
    if (i < 0 || i >= static_cast<int>(_pageSelectionImages.size())) return nullptr;
    return _pageSelectionImages[i].get();
  };
  if (Image* prev = image(_previousPageSelectionIndex)) prev->sprite = unselectedPage;
  if (Image* now = image(index)) now->sprite = selectedPage;
  _previousPageSelectionIndex = index;
}

void ScrollSnapRect::InitOficina() {
  if (carro) LerItensDoCarro();
  SetPage(itemSelecionado);
}

void ScrollSnapRect::NextScreen() { LerpToPage(_currentPage + 1); }

void ScrollSnapRect::PreviousScreen() { LerpToPage(_currentPage - 1); }

void ScrollSnapRect::OnBeginDrag(const PointerEvent&) {
  // A glide under way stops where it is.
  _dragging = false;
  _lerp = false;
}

void ScrollSnapRect::OnDrag(const PointerEvent&) {
  if (!_dragging) {
    _dragging = true;
    _timeStamp = static_cast<float>(world().UnscaledTime());
    _startPosition = ContentPosition();
  } else if (_showPageSelection) {
    SetPageSelection(GetNearestPage());
  }
}

void ScrollSnapRect::OnEndDrag(const PointerEvent&) {
  // A drag that never moved has no start to measure from: it settles on the nearest page.
  if (!_dragging) {
    LerpToPage(GetNearestPage());
    return;
  }
  _dragging = false;
  const Vec2 pos = ContentPosition();
  const float d = _horizontal ? _startPosition.x - pos.x : pos.y - _startPosition.y;
  const float elapsed = static_cast<float>(world().UnscaledTime()) - _timeStamp;
  const float size = std::fabs(d);
  if (elapsed < fastSwipeThresholdTime && size > static_cast<float>(fastSwipeThresholdDistance) &&
      size < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
    LerpToPage(d > 0 ? _currentPage + 1 : _currentPage - 1);
  } else {
    LerpToPage(GetNearestPage());
  }
}

}  // namespace slammed
