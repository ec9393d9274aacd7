// Tests of the menu swiper: page positions, the eased snap, drags and the next and previous buttons.
#include "menu/swiper_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "menu/types.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/widgets.h"

namespace slammed {
namespace {

using ::testing::ElementsAre;

class SwiperTest : public ::testing::Test {
 protected:
  SwiperTest() : world(std::make_unique<MemoryPrefStore>()) {
    RegisterMenuTypes();
    world.CreateScene("Menu");
  }

  // The target starts at `target` (the scrollbar's value when not given) before the first frame.
  SwiperController& Build(int pages, float scrollbarValue, std::optional<float> target = std::nullopt) {
    bar = &world.CreateObject("Scrollbar").AddComponent<Scrollbar>();
    bar->SetValue(scrollbarValue);
    GameObject& lista = world.CreateObject("Lista");
    for (int i = 0; i < pages; ++i) lista.GetScene().CreateObject("Pagina" + std::to_string(i), &lista);
    SwiperController& s = lista.AddComponent<SwiperController>();
    s.scrollBar = bar;
    s.scrollPos = target.value_or(scrollbarValue);
    world.Step(1.0 / 60);
    return s;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }

  CapturingLogSink quiet;  // the debug lines carry no meaning
  World world;
  Scrollbar* bar = nullptr;
};

TEST_F(SwiperTest, FivePagesAndTheEasedSnap) {
  SwiperController& s = Build(5, 0.3f);
  EXPECT_THAT(s.pos, ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f));
  // The first frame already moved the scrollbar 15 % of the way.
  EXPECT_FLOAT_EQ(bar->Value(), 0.3f + (0.25f - 0.3f) * 0.15f);
  EXPECT_EQ(s.posisi, 1);
  Frames(9);  // after 10 frames 80 % of the distance is covered
  EXPECT_NEAR(bar->Value(), 0.25f + 0.05f * std::pow(0.85f, 10.0f), 1e-6);
  Frames(60);
  EXPECT_NEAR(bar->Value(), 0.25f, 1e-4);
  EXPECT_FLOAT_EQ(s.scrollPos, 0.3f);  // the target is the released position, not the page
}

TEST_F(SwiperTest, BandEdgesAndSinglePagesNeverSnap) {
  struct Case {
    int pages;
    float target;
  };
  const Case cases[] = {{5, 0.125f}, {5, 0.875f}, {2, 0.5f}, {1, 0.3f}, {1, 0.0f}, {0, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pages << " pages, target " << c.target);
    world.CreateScene("Menu");
    SwiperController& s = Build(c.pages, 0.6f, c.target);
    Frames(30);
    EXPECT_FLOAT_EQ(bar->Value(), 0.6f);
    EXPECT_EQ(s.posisi, 0);
    if (c.pages <= 1) {
      s.Next();
      s.Prev();
      EXPECT_EQ(s.posisi, 0);
      EXPECT_FLOAT_EQ(s.scrollPos, c.target);
    }
  }
}

TEST_F(SwiperTest, NextAndPrevMoveTheTargetOnePageWithinTheList) {
  SwiperController& s = Build(3, 0.0f);
  s.Prev();  // on the first page
  EXPECT_EQ(s.posisi, 0);
  EXPECT_FLOAT_EQ(s.scrollPos, 0.0f);
  s.Next();
  EXPECT_EQ(s.posisi, 1);
  EXPECT_FLOAT_EQ(s.scrollPos, 0.5f);
  EXPECT_FLOAT_EQ(bar->Value(), 0.0f);  // the scrollbar follows in the frames
  s.Next();
  s.Next();  // on the last page
  EXPECT_EQ(s.posisi, 2);
  EXPECT_FLOAT_EQ(s.scrollPos, 1.0f);
  Frames(120);
  EXPECT_NEAR(bar->Value(), 1.0f, 1e-4);
  s.Prev();
  EXPECT_EQ(s.posisi, 1);
  EXPECT_FLOAT_EQ(s.scrollPos, 0.5f);
}

TEST_F(SwiperTest, ADragOverwritesTheTargetAndTheReleaseSnaps) {
  SwiperController& s = Build(5, 0.0f);
  world.Input().pointerHeld = true;
  bar->SetValue(0.55f);
  s.Next();
  EXPECT_FLOAT_EQ(s.scrollPos, 0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(s.scrollPos, 0.55f);
  EXPECT_FLOAT_EQ(bar->Value(), 0.55f);  // no easing while held

  world.Input().pointerHeld = false;
  Frames(90);
  EXPECT_NEAR(bar->Value(), 0.5f, 1e-4);
  EXPECT_EQ(s.posisi, 2);
}

TEST_F(SwiperTest, PagesAddedWhileRunningArePickedUp) {
  SwiperController& s = Build(3, 0.0f);
  world.CreateObject("Extra").SetParent(&s.gameObject());
  Frames(1);
  EXPECT_THAT(s.pos, ElementsAre(0.0f, 1.0f / 3, 2.0f / 3, 1.0f));
}

}  // namespace
}  // namespace slammed
