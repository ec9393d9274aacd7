// The paged snapping scroll view: layout, swipes, glides, end indicators, icons and the workshop item source.
#include "workshop/scroll_snap_rect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui_input.h"
#include "workshop/workshop_fixture.h"

namespace slammed {
namespace {

using testing::StoreSnapshot;
using testing::WorkshopTest;

struct View {
  GameObject* obj = nullptr;
  ScrollRect* scroll = nullptr;
  ScrollSnapRect* snap = nullptr;
  RectTransform* content = nullptr;
  std::string name;
};

struct ViewDef {
  Vec2 size{720, 200};
  int pages = 5;
  bool vertical = false;
  bool buttons = false;     // root objects "<name>Prev" and "<name>Next"
  bool indicators = false;  // root objects "<name>Cima" and "<name>Baixo"
  int icons = -1;           // icon children under "<name>Icons"; -1 for none
};

class ScrollSnapRectTest : public WorkshopTest {
 protected:
  // The view's object carries its rectangle, the ScrollRect, then the ScrollSnapRect; `configure`
  // runs before the start, as scene data would set the fields.
  View Build(const std::string& name, ViewDef def, const std::function<void(ScrollSnapRect&)>& configure = {}) {
    View v;
    v.name = name;
    v.obj = &Make(name);
    auto& rect = v.obj->AddComponent<RectTransform>();
    rect.size = def.size;
    v.scroll = &v.obj->AddComponent<ScrollRect>();
    v.scroll->horizontal = !def.vertical;
    v.scroll->vertical = def.vertical;
    GameObject& content = Make("Content", v.obj);
    v.content = &content.AddComponent<RectTransform>();
    v.scroll->content = v.content;
    for (int i = 0; i < def.pages; ++i) Make("Page" + std::to_string(i), &content).AddComponent<RectTransform>().size = def.size;
    v.snap = &v.obj->AddComponent<ScrollSnapRect>();
    v.snap->_scrollRectComponent = v.scroll;
    v.snap->_scrollRectRect = &rect;
    if (def.buttons) {
      v.snap->prevButton = &Make(name + "Prev").AddComponent<Button>();
      v.snap->nextButton = &Make(name + "Next").AddComponent<Button>();
    }
    if (def.indicators) {
      v.snap->bntFalsoCima = &Make(name + "Cima");
      v.snap->bntFalsoBaixo = &Make(name + "Baixo");
    }
    if (def.icons >= 0) {
      GameObject& icons = Make(name + "Icons");
      for (int i = 0; i < def.icons; ++i) Make("Icon" + std::to_string(i), &icons).AddComponent<Image>();
      v.snap->pageSelectionIcons = &icons;
      v.snap->unselectedPage = Sprite{"off"};
      v.snap->selectedPage = Sprite{"on"};
    }
    if (configure) configure(*v.snap);
    world.Step(0);
    return v;
  }
  static float ChildX(const View& v, int i) { return v.content->gameObject().Child(i).GetComponent<RectTransform>()->anchoredPosition.x; }
  static float ChildY(const View& v, int i) { return v.content->gameObject().Child(i).GetComponent<RectTransform>()->anchoredPosition.y; }
};

TEST_F(ScrollSnapRectTest, LayoutPlacesThePagesAtWholePixelSteps) {
  struct Case {
    ViewDef def;
    Vec2 contentSize;
    std::vector<float> children;  // x (horizontal) or y (vertical) of each page
    int maxLimit;
  };
  const Case cases[] = {
      {{.size = {720, 200}, .pages = 5}, {3600, 0}, {-1440, -720, 0, 720, 1440}, 720},
      {{.size = {301.9f, 200}, .pages = 2}, {602, 0}, {-151, 150}, 301},  // width truncated, offset 150
      {{.size = {200, 300}, .pages = 3, .vertical = true}, {0, 900}, {300, 0, -300}, 300},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    View v = Build("View" + std::to_string(n++), k.def);
    EXPECT_EQ(v.content->size, k.contentSize);
    EXPECT_EQ(v.snap->_fastSwipeThresholdMaxLimit, k.maxLimit);
    ASSERT_EQ(v.snap->_pagePositions.size(), k.children.size());
    for (std::size_t i = 0; i < k.children.size(); ++i) {
      float at = k.def.vertical ? ChildY(v, static_cast<int>(i)) : ChildX(v, static_cast<int>(i));
      EXPECT_EQ(at, k.children[i]);
      Vec2 page = k.def.vertical ? Vec2{0, -k.children[i]} : Vec2{-k.children[i], 0};
      EXPECT_EQ(v.snap->_pagePositions[i], page);
    }
  }
  // The 720-pixel view rests on page 0 (content at page position 1440 after the layout's 1800).
  View v = Build("View720", {});
  EXPECT_EQ(v.content->anchoredPosition, (Vec2{1440, 0}));
}

TEST_F(ScrollSnapRectTest, AQuickShortDragSwipesAndAnyOtherDragSettlesOnTheNearestPage) {
  struct Case {
    float dx;  // pointer movement; the content follows it
    double seconds;
    int page;
  };
  const Case cases[] = {
      {-150, 0.2, 3},   // fast swipe to the next page
      {150, 0.2, 1},    // and to the previous one
      {-150, 0.4, 2},   // too slow: back to the nearest page
      {-1200, 0.2, 4},  // longer than a page: the nearest page, not the next
      {-80, 0.2, 2},    // too short for a swipe
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    View v = Build("View" + std::to_string(n++), {}, [](ScrollSnapRect& s) {
      s.itemSelecionado = 2;
      s.qtdItens = 4;
    });
    ASSERT_EQ(v.content->anchoredPosition, (Vec2{0, 0}));
    ASSERT_TRUE(Drag(world, v.name, {1500, 100}, {1500 + k.dx, 100}, k.seconds));
    EXPECT_EQ(v.snap->_currentPage, k.page);
    world.Run(2);
    EXPECT_FALSE(v.snap->_lerp);
    EXPECT_EQ(v.content->anchoredPosition, v.snap->_pagePositions[k.page]);
    world.Run(1);  // the scroll view's own inertia was stopped
    EXPECT_EQ(v.content->anchoredPosition, v.snap->_pagePositions[k.page]);
  }
}

TEST_F(ScrollSnapRectTest, APressThatNeverMovesSettlesOnTheNearestPageInsteadOfReusingTheLastSwipe) {
  View v = Build("View", {}, [](ScrollSnapRect& s) {
    s.itemSelecionado = 2;
    s.qtdItens = 4;
  });
  ASSERT_TRUE(Drag(world, "View", {1500, 100}, {1350, 100}, 0.2));  // a swipe toward page 3
  for (int i = 0; i < 5; ++i) world.Step(1.0 / 60);
  {
    PointerDrag press(world, "View", {1000, 100});  // stops the glide two thirds of the way
    press.End();
  }
  EXPECT_EQ(v.snap->_currentPage, 3);
  world.Run(2);
  EXPECT_EQ(v.content->anchoredPosition, v.snap->_pagePositions[3]);
}

TEST_F(ScrollSnapRectTest, AGlideCoversASixthOfTheRemainingDistancePerFrameAndSnapsWithinHalfAPixel) {
  View v = Build("View", {.buttons = true}, [](ScrollSnapRect& s) {
    s.itemSelecionado = 2;
    s.qtdItens = 4;
  });
  ASSERT_TRUE(Tap(world, "ViewNext"));
  EXPECT_EQ(v.snap->_currentPage, 3);
  const float target = -720;
  float remaining = 720;
  int frames = 0;
  while (v.snap->_lerp && frames < 200) {
    world.Step(1.0 / 60);
    ++frames;
    float now = v.content->anchoredPosition.x - target;
    if (v.snap->_lerp) {
      EXPECT_NEAR(now, remaining * 5 / 6, 1e-3f) << "frame " << frames;
      EXPECT_GE(now * now, 0.25f);
    } else {
      EXPECT_LT(remaining * 5 / 6, 0.5f + 1e-3f);
      EXPECT_EQ(v.content->anchoredPosition, (Vec2{target, 0}));
    }
    remaining = now;
  }
  EXPECT_EQ(frames, 40);  // 720 * (5/6)^40 is the first below half a pixel
}

TEST_F(ScrollSnapRectTest, TheWheelListWalksToItsLastItemApplyingEachAsTheGlideStarts) {
  Carro& c = StartMenuCar(3, [](Carro& r) { r.rodas.rodaPadrao = 2; });  // holders of 6: wheels 0..4
  Call("EntrarOficina");
  log.Clear();
  View v = Build("Rodas", {.buttons = true, .indicators = true}, [](ScrollSnapRect& s) {
    s.carro = true;
    s.rodas = true;
  });
  ScrollSnapRect& s = *v.snap;
  GameObject& cima = *s.bntFalsoCima;
  GameObject& baixo = *s.bntFalsoBaixo;
  EXPECT_EQ(s.qtdItens, 4);
  EXPECT_EQ(s._currentPage, 2);
  EXPECT_EQ(v.content->anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(log.CountContaining("Item atual: 2"), 1u);
  EXPECT_TRUE(cima.ActiveSelf());
  EXPECT_TRUE(baixo.ActiveSelf());
  EXPECT_TRUE(s.prevButton->interactable);
  EXPECT_TRUE(s.nextButton->interactable);

  ASSERT_TRUE(Tap(world, "RodasNext"));
  EXPECT_EQ(c.rodas.rodaSelecionada, 3);  // applied before the glide has moved at all
  EXPECT_EQ(StoredInt("roda_carro3_0"), 3);
  world.Step(1.0 / 60);
  ASSERT_TRUE(Tap(world, "RodasNext"));  // mid-glide
  EXPECT_EQ(c.rodas.rodaSelecionada, 4);
  EXPECT_EQ(StoredInt("roda_carro3_0"), 4);
  EXPECT_TRUE(c.rodas.FL->Child(0).Child(4).ActiveSelf());
  EXPECT_TRUE(cima.ActiveSelf());
  EXPECT_FALSE(baixo.ActiveSelf());
  EXPECT_FALSE(s.nextButton->interactable);
  EXPECT_FALSE(Tap(world, "RodasNext"));
  world.Run(1.5);
  EXPECT_EQ(v.content->anchoredPosition, (Vec2{-1440, 0}));

  // The wheel changes elsewhere (shown, not stored); reopening the panel jumps to it and applies nothing.
  c.rodas.rodaSelecionada = 1;
  c.MudarRodaCarroAplicar();
  const auto before = StoreSnapshot(world.Prefs());
  v.obj->SetActive(false);
  v.obj->SetActive(true);
  EXPECT_EQ(s._currentPage, 1);
  EXPECT_EQ(v.content->anchoredPosition, (Vec2{720, 0}));
  EXPECT_EQ(StoreSnapshot(world.Prefs()), before);
  EXPECT_EQ(c.rodas.rodaSelecionada, 1);
  EXPECT_TRUE(baixo.ActiveSelf());
  EXPECT_TRUE(s.nextButton->interactable);
  ASSERT_TRUE(Tap(world, "RodasPrev"));
  EXPECT_EQ(c.rodas.rodaSelecionada, 0);
  EXPECT_FALSE(cima.ActiveSelf());
  EXPECT_FALSE(s.prevButton->interactable);
}

// The scene's list has a page for every wheel of the car with the most; on a car with fewer, a
// swipe past its last wheel stops there and stores nothing it does not have.
TEST_F(ScrollSnapRectTest, ASwipePastTheCarsLastItemStopsOnIt) {
  Carro& c = StartMenuCar(3, [](Carro& r) { r.rodas.rodaPadrao = 4; });  // wheels 0..4
  Call("EntrarOficina");
  View v = Build("Rodas", {.pages = 6}, [](ScrollSnapRect& s) {
    s.carro = true;
    s.rodas = true;
  });
  ASSERT_EQ(v.snap->qtdItens, 4);
  ASSERT_EQ(v.snap->_currentPage, 4);
  log.Clear();
  ASSERT_TRUE(Drag(world, "Rodas", {400, 100}, {250, 100}, 0.1));  // a fast swipe towards page 5
  world.Run(1.5);
  EXPECT_EQ(v.snap->_currentPage, 4);
  EXPECT_EQ(c.rodas.rodaSelecionada, 4);
  EXPECT_EQ(StoredInt("roda_carro3_0"), 4);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(ScrollSnapRectTest, WorkshopItemsComeFromTheCurrentCarAndLaterFlagsWin) {
  Carro& c = StartMenuCar(3, [](Carro& r) {
    r.rodas.rodaPadrao = 2;
    r.rodas.tamanhoPneu = 7;
    r.ronco.roncoInicial = 1;
  });
  struct Case {
    bool rodas, tamanho, sons;
    int qtd, item;
  };
  const Case cases[] = {
      {true, false, false, 4, 2},
      {false, true, false, 12, 7},  // twelve tyre sizes whatever the car
      {false, false, true, 2, 1},
      {true, false, true, 2, 1},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    View v = Build("View" + std::to_string(n++), {.pages = 13}, [&](ScrollSnapRect& s) {
      s.carro = true;
      s.rodas = k.rodas;
      s.tamanhoRodas = k.tamanho;
      s.sonsRonco = k.sons;
    });
    EXPECT_EQ(v.snap->qtdItens, k.qtd);
    EXPECT_EQ(v.snap->_currentPage, k.item);
  }
  // The last view lists wheels and notes: a glide applies its page to both.
  Call("EntrarOficina");
  Registry::Global().Call(*world.ActiveScene()->Find("View3")->GetComponent<ScrollSnapRect>(), "PreviousScreen", {});
  EXPECT_EQ(c.rodas.rodaSelecionada, 0);
  EXPECT_EQ(c.ronco.roncoSelecionado, 0);
}

TEST_F(ScrollSnapRectTest, PageIconsLightTheNearestPageAndAMismatchedCountSwitchesThemOff) {
  View v = Build("View", {.icons = 5}, [](ScrollSnapRect& s) {
    s.itemSelecionado = 2;
    s.qtdItens = 4;
  });
  GameObject& icons = *v.snap->pageSelectionIcons;
  auto sprite = [&](int i) { return icons.Child(i).GetComponent<Image>()->sprite.name; };
  EXPECT_EQ(sprite(0), "on");  // the starting page's icon
  EXPECT_EQ(sprite(2), "");
  v.snap->NextScreen();
  world.Step(1.0 / 60);  // still nearest to page 2
  EXPECT_EQ(sprite(0), "off");
  EXPECT_EQ(sprite(2), "on");
  world.Run(1);
  EXPECT_EQ(sprite(2), "off");
  EXPECT_EQ(sprite(3), "on");

  View w = Build("Other", {.icons = 4});
  w.snap->NextScreen();
  world.Run(1);
  EXPECT_FALSE(w.snap->_showPageSelection);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.snap->pageSelectionIcons->Child(i).GetComponent<Image>()->sprite.name, "");
}

TEST_F(ScrollSnapRectTest, AViewWithoutPagesIgnoresJumpsAndGlides) {
  View v = Build("Empty", {.pages = 0, .buttons = true});
  EXPECT_TRUE(v.snap->_pagePositions.empty());
  EXPECT_TRUE(Tap(world, "EmptyNext"));
  v.snap->InitOficina();
  world.Run(0.5);
  EXPECT_FALSE(v.snap->_lerp);
  EXPECT_EQ(v.snap->_currentPage, 0);
}

}  // namespace
}  // namespace slammed
