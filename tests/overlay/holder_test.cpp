// The overlay holder: placing the overlay (clip cut, offsets, hiding),
// painting only while shown, the scale factors of a foreign picture.
#include <gtest/gtest.h>

#include "control/NavrelCtrl.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"

namespace {

// One row: clip is set before map, and the other fields are what the holder must report
// afterwards. The offsets count the pixels cut from the map's left and top edges, so a map left of
// 100 and a clip left of 130 give offsetX 30; cuts on the right or bottom leave them 0.
struct BoundsCase {
  const char* name;
  RECT clip;
  RECT map;
  RECT rect;
  int32_t offsetX;
  int32_t offsetY;
  bool hidden;
};

TEST(OverlayHolder, SetBoundsCutsToTheClipRectangle) {
  const BoundsCase cases[] = {
      {"no clip rectangle yet", {0, 0, 0, 0}, {100, 100, 500, 400}, {0, 0, 0, 0}, 0, 0, true},
      {"clip covers the map", {0, 0, 1000, 1000}, {100, 100, 500, 400}, {100, 100, 500, 400}, 0, 0,
       false},
      {"clip cuts 30 px on the left", {130, 0, 1000, 1000}, {100, 100, 500, 400},
       {130, 100, 500, 400}, 30, 0, false},
      {"clip cuts left and top", {150, 120, 450, 380}, {100, 100, 500, 400}, {150, 120, 450, 380},
       50, 20, false},
      {"clip cuts right and bottom only", {0, 0, 300, 200}, {100, 100, 500, 400},
       {100, 100, 300, 200}, 0, 0, false},
      {"disjoint", {600, 0, 900, 300}, {100, 100, 500, 400}, {0, 0, 0, 0}, 500, 0, true},
      {"touching edge only", {500, 100, 900, 400}, {100, 100, 500, 400}, {0, 0, 0, 0}, 400, 0,
       true},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    VLayeredWndHolder holder(nullptr, nullptr);
    holder.SetClipRect(c.clip);
    // Even the empty clip of the first row must not hide the overlay here; only the SetBounds call
    // that follows decides that.
    EXPECT_FALSE(holder.IsHidden());
    holder.SetBounds(c.map);
    EXPECT_TRUE(EqualRect(&holder.GetRect(), &c.rect))
        << holder.GetRect().left << "," << holder.GetRect().top << ","
        << holder.GetRect().right << "," << holder.GetRect().bottom;
    EXPECT_EQ(holder.GetOffsetX(), c.offsetX);
    EXPECT_EQ(holder.GetOffsetY(), c.offsetY);
    EXPECT_EQ(holder.IsHidden(), c.hidden);
    if (c.hidden) {
      // The uncut map rectangle must stay transparent.
      RECT box;
      // GetRgnBox returns ERROR for an invalid region handle, and box would then hold nothing
      // worth comparing.
      ASSERT_NE(GetRgnBox(holder.GetOverlay()->GetExcludedRegion(), &box), ERROR);
      EXPECT_TRUE(EqualRect(&box, &c.map));
    }
  }
}

TEST(OverlayHolder, HiddenStateEndsWithANewClipOrRegion) {
  VLayeredWndHolder holder(nullptr, nullptr);
  holder.SetBounds(RECT{0, 0, 100, 100});
  // No clip was set, so the bounds meet an empty clip and the overlay starts hidden.
  ASSERT_TRUE(holder.IsHidden());
  // No second SetBounds follows: the new clip alone must end the hidden state.
  holder.SetClipRect(RECT{0, 0, 50, 50});
  EXPECT_FALSE(holder.IsHidden());
  holder.Hide();
  EXPECT_TRUE(holder.IsHidden());
  holder.SetRegion(nullptr);
  EXPECT_FALSE(holder.IsHidden());
  RECT box;
  // NULLREGION means a valid but empty region, so nothing stays excluded after the null region is
  // set; a missing region would give ERROR instead.
  EXPECT_EQ(GetRgnBox(holder.GetOverlay()->GetExcludedRegion(), &box), NULLREGION);
}

}  // namespace
