// The scroll view under drags delivered over frames: positions, times, inertia, scrollbars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_input.h"
#include "ui_test_world.h"

namespace slammed {
namespace {

// A component beside the scroll view that sees the same drag notifications, as a paged view does.
class DragRecorder : public Component, public DragHandler {
 public:
  struct Seen {
    char kind;
    Vec2 position;
    double time;
    float contentX;
    bool held;
  };
  void OnBeginDrag(const PointerEvent& e) override { Record('b', e); }
  void OnDrag(const PointerEvent& e) override { Record('d', e); }
  void OnEndDrag(const PointerEvent& e) override { Record('e', e); }
  RectTransform* content = nullptr;
  std::vector<Seen> seen;

 private:
  void Record(char k, const PointerEvent& e) {
    seen.push_back({k, e.position, e.time, content->anchoredPosition.x, world().Input().pointerHeld});
  }
};

// A 200 × 100 view over content 1000 wide, centre-anchored, showing its left edge (x = 400).
struct ScrollScene {
  explicit ScrollScene(UiTestWorld& t) {
    GameObject& view = t.Object("View");
    view.AddComponent<RectTransform>().size = {200, 100};
    GameObject& c = t.Object("Content", &view);
    content = &c.AddComponent<RectTransform>();
    content->size = {1000, 100};
    content->anchoredPosition = {400, 0};
    scroll = &view.AddComponent<ScrollRect>();
    scroll->content = *content;
    scroll->vertical = false;
    recorder = &view.AddComponent<DragRecorder>();
    recorder->content = content;
    bar = &t.Object("Bar").AddComponent<Scrollbar>();
    scroll->horizontalScrollbar = *bar;
    t.world.Step(1.0 / 60);  // start steps
  }
  RectTransform* content;
  ScrollRect* scroll;
  DragRecorder* recorder;
  Scrollbar* bar;
};

TEST(ScrollRect, DragOverFramesDeliversBeginMovesAndEndAtTheirTimes) {
  UiTestWorld t;
  ScrollScene s(t);
  double t0 = t.world.UnscaledTime();

  // Dragging the content itself reaches the handlers of the view above it.
  ASSERT_TRUE(Drag(t.world, "View/Content", {500, 50}, {350, 50}, 0.2));

  const auto& seen = s.recorder->seen;
  ASSERT_EQ(seen.size(), 14u);  // begin, 12 frames of movement, end
  EXPECT_EQ(seen.front().kind, 'b');
  EXPECT_EQ(seen.front().position, (Vec2{500, 50}));
  EXPECT_DOUBLE_EQ(seen.front().time, t0);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(seen[k].kind, 'd');
    EXPECT_NEAR(seen[k].time, t0 + k / 60.0, 1e-9);
    EXPECT_NEAR(seen[k].position.x, 500 - 150 * k / 12.0, 1e-3);
    EXPECT_NEAR(seen[k].contentX, 400 - 150 * k / 12.0, 1e-3);  // the view moved first
    EXPECT_TRUE(seen[k].held);
  }
  EXPECT_EQ(seen.back().kind, 'e');
  EXPECT_EQ(seen.back().position, (Vec2{350, 50}));
  EXPECT_NEAR(seen.back().time, t0 + 0.2, 1e-9);
  EXPECT_FALSE(t.world.Input().pointerHeld);
  EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, 250);
  EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 150.0f / 800);
  EXPECT_FLOAT_EQ(s.bar->Value(), 150.0f / 800);
  EXPECT_FLOAT_EQ(s.bar->size, 0.2f);
}

TEST(ScrollRect, ClampedDragStopsAtTheContentEdges) {
  UiTestWorld t;
  ScrollScene s(t);
  s.scroll->inertia = false;
  Drag(t.world, "View", {100, 50}, {300, 50}, 0.1);
  EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, 400);
  Drag(t.world, "View", {900, 50}, {0, 50}, 0.1);
  EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, -400);
  EXPECT_FLOAT_EQ(s.scroll->HorizontalNormalizedPosition(), 1);
  t.world.Run(1);
  EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, -400);
}

// One fast swipe, then five seconds of frames: the position after each frame.
std::vector<float> SwipeAndCoast(std::vector<float>* velocities = nullptr) {
  UiTestWorld t;
  ScrollScene s(t);
  Drag(t.world, "View", {500, 50}, {400, 50}, 0.1);
  std::vector<float> xs;
  for (int i = 0; i < 300; ++i) {
    t.world.Step(1.0 / 60);
    xs.push_back(s.content->anchoredPosition.x);
    if (velocities) velocities->push_back(s.scroll->Velocity().x);
  }
  return xs;
}

TEST(ScrollRect, InertiaDeceleratesDeterministically) {
  std::vector<float> v;
  std::vector<float> xs = SwipeAndCoast(&v);
  EXPECT_EQ(xs, SwipeAndCoast());

  ASSERT_LT(v[0], -100);  // leftward after a leftward swipe
  // The speed shrinks by decelerationRate per second of frames, and the content follows it.
  EXPECT_NEAR(v[60] / v[0], 0.135f, 1e-3);
  EXPECT_NEAR(xs[1] - xs[0], v[1] / 60, 1e-3);
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i], xs[i - 1]);
  // Below one pixel per second the glide stops for good.
  std::size_t stop = 0;
  while (stop < v.size() && v[stop] != 0) ++stop;
  ASSERT_LT(stop, v.size());
  EXPECT_GE(std::fabs(v[stop - 1]), 1.0f);
  EXPECT_EQ(xs.back(), xs[stop]);
}

TEST(ScrollRect, ScrollbarMovesTheContentAndKeepsItsValue) {
  UiTestWorld t;
  ScrollScene s(t);
  std::vector<Vec2> changes;
  s.scroll->onValueChanged.AddListener([&](Vec2 n) { changes.push_back(n); });

  s.bar->SetValue(0.3f);  // as a swiper easing the list does
  EXPECT_FLOAT_EQ(s.content->anchoredPosition.x, 400 - 240);
  t.world.Step(1.0 / 60);
  EXPECT_EQ(s.bar->Value(), 0.3f);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NEAR(changes[0].x, 0.3f, 1e-6);

  // Code moving the content (a paged view's glide) is shown on the scrollbar.
  s.content->anchoredPosition.x = 0;
  t.world.Step(1.0 / 60);
  EXPECT_FLOAT_EQ(s.bar->Value(), 0.5f);
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace slammed
