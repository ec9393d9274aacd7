// ScrollSnapRect: a scroll view that always comes to rest on one page; in the workshop its pages are the car's items.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite.h"
#include "platform/ui/widgets.h"

namespace slammed {

// The content's children are the pages, laid out side by side (or one above the other) at the
// view's size. A drag ends with a glide to the nearest page, or to the next or previous page for a
// fast swipe; the buttons step one page. In workshop mode (`carro`) the item count and the
// current item come from the current car, and every glide applies its page to the car through the
// workshop as it starts; jumps (start, reopening) never apply anything.
//
// Put it on the scroll view's object after the ScrollRect, so the drag has moved the content
// before this component reads it. Positions are the content's anchored position, in pixels.
class ScrollSnapRect : public Component, public DragHandler {
 public:
  // Scene settings.
  Ref<GameObject> bntFalsoCima;   // shown while an item before the current one exists
  Ref<GameObject> bntFalsoBaixo;  // shown while an item after the current one exists
  std::int32_t startingPage = 0;
  float fastSwipeThresholdTime = 0.3f;
  std::int32_t fastSwipeThresholdDistance = 100;
  float decelerationRate = 10;
  Ref<Button> prevButton;
  Ref<Button> nextButton;
  Sprite unselectedPage;
  Sprite selectedPage;
  Ref<GameObject> pageSelectionIcons;  // one icon child per page

  // Computed, except the two view references, which the scene sets (when unset, the ScrollRect
  // and the RectTransform of this object).
  std::int32_t _fastSwipeThresholdMaxLimit = 0;
  Ref<ScrollRect> _scrollRectComponent;
  Ref<RectTransform> _scrollRectRect;
  Ref<RectTransform> _container;
  bool _horizontal = true;
  std::int32_t _pageCount = 0;
  std::int32_t _currentPage = 0;
  bool _lerp = false;
  Vec2 _lerpTo{};
  std::vector<Vec2> _pagePositions;
  bool _dragging = false;
  float _timeStamp = 0;
  Vec2 _startPosition{};
  bool _showPageSelection = false;
  std::int32_t _previousPageSelectionIndex = -1;
  std::vector<Ref<Image>> _pageSelectionImages;

  // Workshop item source.
  std::int32_t qtdTextura = 25;     // nothing reads it
  std::int32_t qtdAltoFalante = 12;  // nothing reads it
  std::int32_t qtdItens = 0;         // index of the last item
  std::int32_t itemSelecionado = 0;  // item shown when the view (re)initialises
  bool carro = false;
  bool rodas = false;
  bool tamanhoRodas = false;
  bool sonsRonco = false;
  bool personagemMasculino = false;  // nothing reads it
  bool attInfos = false;             // set after the first enable

  // Re-reads the item source from the current car and jumps to itemSelecionado; no layout.
  void InitOficina();
  void NextScreen();
  void PreviousScreen();

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 private:
  void LerItensDoCarro();
  void SetPagePositions();
  void SetPage(int index);
  void LerpToPage(int index);
  void AtualizarIndicadores(int page);
  int GetNearestPage() const;
  void InitPageSelection();
  void SetPageSelection(int index);
  Vec2 ContentPosition() const;
};

}  // namespace slammed
