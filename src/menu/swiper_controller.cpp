// SwiperController: page positions from the child count, drag following and the eased snap to a page.
#include "menu/swiper_controller.h"

#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace slammed {

float SwiperController::Spacing() const {
  const int n = gameObject().ChildCount();
  // One page (or none) has no spacing: no position is a page's, so nothing snaps.
  return n > 1 ? 1.0f / static_cast<float>(n - 1) : std::numeric_limits<float>::quiet_NaN();
}

void SwiperController::RebuildPositions() {
  const int n = gameObject().ChildCount();
  const float a = Spacing();
  pos.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) pos[static_cast<std::size_t>(i)] = a * static_cast<float>(i);
}

void SwiperController::Start() {
  RebuildPositions();
  Log::Info("SwiperController: " + std::to_string(pos.size()) + " pages");
}

void SwiperController::Update() {
  RebuildPositions();
  if (!scrollBar) return;
  if (world().Input().pointerHeld) {
    scrollPos = scrollBar->Value();
    return;
  }
  const float meia = Spacing() / 2;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    // Open bands: a target on an edge belongs to no page (and NaN bands hold nothing).
    if (scrollPos < pos[i] + meia && scrollPos > pos[i] - meia) {
      const float valor = scrollBar->Value();
      scrollBar->SetValue(valor + (pos[i] - valor) * 0.15f);
      posisi = static_cast<std::int32_t>(i);
    }
  }
}

void SwiperController::Next() {
  Log::Info("SwiperController.Next");
  // A negative page index (a scene setting) moves only once the next index is a page.
  if (posisi < static_cast<std::int32_t>(pos.size()) - 1 && posisi >= -1) {
    ++posisi;
    scrollPos = pos[static_cast<std::size_t>(posisi)];
    Log::Info("SwiperController.Next: page " + std::to_string(posisi));
  }
}

void SwiperController::Prev() {
  if (posisi >= 1) {
    --posisi;
    // A page index past the list (pages removed since) leaves the target where it is.
    if (static_cast<std::size_t>(posisi) < pos.size()) scrollPos = pos[static_cast<std::size_t>(posisi)];
  }
}

}  // namespace slammed
