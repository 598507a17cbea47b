// Tests of the two numberings of the map kinds: the kinds themselves and
// the numbers the saved configuration uses.
#include <gtest/gtest.h>

#include "maps/MapTypes.h"

namespace {

TEST(MapTypes, SavedNumbersBothWays) {
  struct Case {
    Maps::Map type;
    int32_t saved;
  };
  const Case cases[] = {{Maps::MapPoint, 0}, {Maps::MappleX, 1},      {Maps::Bitmap, 2},
                        {Maps::OnlineGoogle, 3}, {Maps::MappleG, 4}, {Maps::OnlineOsm, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(Maps::ToSavedNumber(c.type), c.saved);
    Maps::Map loaded = Maps::None;
    ASSERT_TRUE(Maps::FromSavedNumber(c.saved, &loaded));
    EXPECT_EQ(loaded, c.type);
  }
}

TEST(MapTypes, OtherKindsSaveAsTheBitmapNumberAndOtherNumbersAreIgnored) {
  // Kind 0 (not chosen yet) is saved as 2 like any other value.
  for (int32_t kind : {0, 7, -1, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(Maps::ToSavedNumber(static_cast<Maps::Map>(kind)), 2) << kind;
  }
  for (int32_t number : {6, 7, -1, INT32_MAX, INT32_MIN}) {
    Maps::Map loaded = Maps::OnlineOsm;
    EXPECT_FALSE(Maps::FromSavedNumber(number, &loaded)) << number;
    EXPECT_EQ(loaded, Maps::OnlineOsm) << number;
  }
  EXPECT_FALSE(Maps::FromSavedNumber(0, nullptr));
}

TEST(MapTypes, BackEndKinds) {
  for (int32_t kind = -2; kind <= 8; ++kind) {
    EXPECT_EQ(Maps::IsBackEnd(kind), kind >= 1 && kind <= 6) << kind;
  }
}

}  // namespace
