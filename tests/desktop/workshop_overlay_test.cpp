// The workshop overlay's layout on the shipped workshop: in every section it covers none of the scene's widgets.
#include <gtest/gtest.h>

#include "desktop/workshop_overlay.h"
#include "frontend/ui_layout.h"
#include "platform/ads/ad_network.h"
#include "platform/ui/widgets.h"
#include "workshop/game_fixture.h"

namespace slammed::testing {
namespace {

using frontend::LayoutRect;

// The comparisons are strict, so rectangles that only share an edge do not meet: spans 0 to 10 and
// 10 to 20 fail at 10 < 10. Both axes must overlap.
bool Meet(const LayoutRect& a, const LayoutRect& b) {
  return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

class WorkshopOverlayTest : public GameTest {};

TEST_F(WorkshopOverlayTest, EverySectionKeepsTheScenesWidgetsUncovered) {
  desktop::WorkshopOverlay overlay(nullptr);
  // The banner ad is up at the top by then.
  Run({"wait 3"});
  EXPECT_TRUE(overlay.Layout(world()).empty()) << "shown away from the workshop";
  std::vector<LayoutRect> banners;
  // Measured once, before the taps below, and then checked against the items of every section.
  for (const BannerView* b : world().Service<AdNetwork>().Banners())
    if (b->IsVisible()) banners.push_back(frontend::BannerRect(*b));
  // Fatal on purpose: with an empty list the banner loop further down would pass without checking
  // anything.
  ASSERT_EQ(banners.size(), 1u);
  // A changed control in each section, so each count shows too.
  Run({"tap bntEditar", "tap Pintura", "slide MudarMetalicCorCarro 0.9", "tap Rodas", "slide TalaRodaCarro 0.5",
       "tap Motor", "tap SetTracao3", "tap Neon", "tap bntInstalarNeon"});
  for (const char* section : {"Pintura", "Rodas", "Suspensao", "Motor", "Neon", "Skins", "Som"}) {
    SCOPED_TRACE(section);
    Run({std::string("tap ") + section});
    const auto items = overlay.Layout(world());
    int dots = 0, counts = 0;
    for (const auto& item : items) {
      // Each comparison adds 0 or 1, so the two sums count the items of their kind.
      dots += item.kind == desktop::OverlayItem::Dot;
      counts += item.kind == desktop::OverlayItem::SectionCount;
      EXPECT_TRUE(item.rect.min.x >= 0 && item.rect.min.y >= 0 && item.rect.Max().x <= frontend::kCanvasSize.x &&
                  item.rect.Max().y <= frontend::kCanvasSize.y)
          << item.name << " runs off the screen";
      for (const auto& other : items) {
        // Skips the item itself by address, not by name, so two items with the same name are still
        // compared.
        if (&other == &item) continue;
        EXPECT_FALSE(Meet(item.rect, other.rect)) << item.name << " meets " << other.name;
      }
      for (const LayoutRect& b : banners) EXPECT_FALSE(Meet(item.rect, b)) << item.name << " covers the banner";
      // What the scene shows or lets the player touch, backdrops aside.
      for (const frontend::UiNode& n : frontend::VisibleUiNodes(world())) {
        // Only the part inside the clip counts, since the rest of the node is not drawn.
        const LayoutRect r = n.rect.Intersect(n.clip);
        // Anything above half the canvas area is taken for a backdrop. On a 100 by 50 canvas a 60
        // by 50 node is skipped, while one of 50 by 50 is still checked.
        if (r.size.x * r.size.y <= 0 || r.size.x * r.size.y > frontend::kCanvasSize.x * frontend::kCanvasSize.y / 2) continue;
        const auto* text = n.object->GetComponent<slammed::Text>();
        if (!n.object->GetComponent<Image>() && !n.object->GetComponent<Selectable>() && !frontend::TakesPointer(*n.object) &&
            !(text && !text->text.empty()))
          continue;
        EXPECT_FALSE(Meet(item.rect, r)) << item.name << " covers " << n.object->Path();
      }
    }
    // The same four counts are expected whichever section is open; only the number of dots varies.
    EXPECT_EQ(counts, 4);
    const std::map<std::string, int> controls = {{"Pintura", 6}, {"Rodas", 9}, {"Suspensao", 4}, {"Motor", 3},
                                                 {"Neon", 2}, {"Skins", 0}, {"Som", 0}};
    // at() throws for a section missing from the map, so a name added to the loop needs an entry
    // here too.
    EXPECT_EQ(dots, controls.at(section));
  }
}

}  // namespace
}  // namespace slammed::testing
