// SwiperController: makes a scrolling list snap to whole pages, one page per child of its object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/widgets.h"

namespace slammed {

// With n pages the spacing is a = 1 / (n − 1) and page i sits at a × i (0 first, 1 last); page i
// owns the open band (a × i − a/2, a × i + a/2), so a position on a band edge belongs to no page.
// While the pointer is held the target follows the scrollbar; released, the scrollbar eases 15 %
// of the way per frame to the page whose band holds the target. One page has no spacing, so no
// position is a page's and nothing ever snaps.
class SwiperController : public Component {
 public:
  // Sizes pos for the current child count (logged).
  void Start() override;
  // Rebuilds pos from the child count (pages added or removed are picked up), then follows the
  // drag or eases to the page.
  void Update() override;

  // Move the target one page on; the scrollbar follows in the per-frame step.
  void Next();
  void Prev();

  Ref<Scrollbar> scrollBar;
  float scrollPos = 0;     // the target scroll position
  std::vector<float> pos;  // page positions
  std::int32_t posisi = 0;  // last page snapped or stepped to

 private:
  void RebuildPositions();
  float Spacing() const;
};

}  // namespace slammed
