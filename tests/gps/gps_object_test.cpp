// Tests of VGPSObject (defaults, attributes, bindings, Assign, decoding of
// host values, images, names) and of the VGPSTrack buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gps/GPSObject.h"
#include "gps/GPSTrack.h"
#include "tests/support/BmpFile.h"
#include "util/TempFolder.h"

namespace {

// Drives a GPS object and its track buffer through their public calls and compares the results
// with fixed values. Host values take a path of their own: a static decoder writes one keyed
// double into a plain value struct, SetValues hands that struct to an object, and a static
// comparison of two such structs tells whether the display is affected. Image tests run on a
// temporary module directory and recognise the loaded bitmap by its width. Track tests copy the
// linked lists into vectors, so a whole sequence is compared at once. Each test builds its own
// objects, so their order does not matter.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Returns -1 for a null handle and for one that GetObjectA cannot describe, so a comparison with
// an expected width fails with a readable number.
int BitmapWidth(HBITMAP bitmap) {
  BITMAP info = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return -1;
  return info.bmWidth;
}

// Positions are whole millionths of a degree, so 8000000 must read as "8.000000" both in the
// attribute map and in the text field. The map and the fields are checked separately because they
// are separate stores with partly different defaults: the GPS_course attribute is "0" while the
// course text is "0.0".
TEST(GPSObject, NewObjectHasTheDefaultAttributesAndFields) {
  const VGPSObject object(8000000, 49000000, true);
  struct Entry {
    const char* key;
    const char* text;
  } expected[] = {
      {"DisplayName", "GPS Object"}, {"GPS_x", "8.000000"},   {"GPS_y", "49.000000"},
      {"GPS_z", "0"},                {"GPS_course", "0"},     {"GPS_speed", "0"},
      {"Visible", "1"},              {"Image_File", ""},      {"Image_Count", "1"},
      {"Image_Index", "0"},          {"TrackVisible", "0"},
  };
  for (const Entry& e : expected) {
    SCOPED_TRACE(e.key);
    // The preset text separates a stored empty value from a lookup that wrote nothing. Image_File
    // must turn it into "", while the missing keys further down must leave it alone.
    CString text("untouched");
    EXPECT_TRUE(object.LookupAttribute(e.key, text));
    EXPECT_STREQ(e.text, text);
  }
  // The loop above finds only missing or wrong entries; the count also catches an additional
  // default attribute.
  EXPECT_EQ(static_cast<INT_PTR>(std::size(expected)), object.GetAttributes().GetCount());
  // Flags such as Master have a getter that answers false although no attribute exists yet. The
  // last key differs from an existing one only in case, so lookups have to be case-sensitive.
  for (const char* missing : {"Master", "InfoViewBlockMinimized", "IsShowingName", "gps_x"}) {
    CString text("untouched");
    EXPECT_FALSE(object.LookupAttribute(missing, text)) << missing;
    EXPECT_STREQ("untouched", text);
  }

  EXPECT_EQ(8000000, object.GetLongitude());
  EXPECT_EQ(49000000, object.GetLatitude());
  EXPECT_STREQ("8.000000", object.GetLongitudeText());
  EXPECT_STREQ("49.000000", object.GetLatitudeText());
  EXPECT_STREQ("0.0", object.GetCourseText());
  EXPECT_STREQ("0", object.GetSpeedText());
  EXPECT_STREQ("0", object.GetAltitudeText());
  EXPECT_STREQ("GPS Object", object.GetDisplayName());
  EXPECT_TRUE(object.IsShown());
  EXPECT_TRUE(object.IsVisible());
  EXPECT_FALSE(object.IsTrackVisible());
  EXPECT_FALSE(object.IsMaster());
  EXPECT_FALSE(object.IsSecondCursorMarker());
  EXPECT_FALSE(object.IsShowingName());
  EXPECT_FALSE(object.IsInfoViewBlockMinimized());
  EXPECT_FALSE(object.IsScreenPositionChanged());
  EXPECT_FALSE(object.IsBrisen());
  EXPECT_EQ(1, object.GetImageCount());
  EXPECT_EQ(0, object.GetImageIndex());
  EXPECT_EQ(nullptr, object.GetImage());
  EXPECT_EQ(0, object.GetTime());
  EXPECT_EQ(0, object.GetSignalCount());
  ASSERT_NE(nullptr, object.GetTrack());
  // The third constructor argument sets the shown flag, which is separate from the visible flag.
  EXPECT_FALSE(VGPSObject(0, 0, false).IsShown());
  // Negative positions keep their sign in the text.
  EXPECT_STREQ("-0.008123", VGPSObject(-8123, 0, true).GetLongitudeText());
}

// SetMaster updates the flag and the attribute together, and clearing it stores "0" instead of
// removing the key. Code that asks only whether "Master" exists therefore cannot tell a master
// from a former one.
TEST(GPSObject, MasterScreenPositionAndAttributesAreKeptAsSet) {
  VGPSObject object(0, 0, true);
  object.SetMaster(true);
  EXPECT_TRUE(object.IsMaster());
  EXPECT_STREQ("1", object.GetAttribute("Master"));
  object.SetMaster(false);
  EXPECT_STREQ("0", object.GetAttribute("Master"));

  object.SetScreenX(12);
  EXPECT_TRUE(object.IsScreenPositionChanged());
  // The flag stays raised until it is cleared by hand. Clearing it here makes SetScreenY prove
  // that it raises the flag on its own, rather than passing on what SetScreenX left behind.
  object.SetScreenPositionChanged(false);
  object.SetScreenY(-5);
  EXPECT_TRUE(object.IsScreenPositionChanged());
  EXPECT_EQ(12, object.GetScreenX());
  EXPECT_EQ(-5, object.GetScreenY());

  object.SetAttribute("DisplayName", "Car");
  object.SetAttribute("Custom", "x");
  EXPECT_STREQ("Car", object.GetAttribute("DisplayName"));
  // GetAttribute answers an absent key with an empty string, so only LookupAttribute or
  // HasAttribute can tell absent from empty.
  EXPECT_STREQ("", object.GetAttribute("displayname"));
  object.RemoveAttribute("Custom");
  EXPECT_FALSE(object.HasAttribute("Custom"));
}

// The handle and the id of a key are set independently, and a key counts as bound through its
// handle alone. Removing a key has to drop both.
TEST(GPSObject, SignalBindingsPerKey) {
  VGPSObject object(0, 0, true);
  object.SetSignalHandle("GPS_y", 21);
  object.SetSignalId("GPS_y", 4);
  object.SetSignalHandle("GPS_x", 11);
  object.SetSignalId("GPS_x", 3);
  // Only an id, no handle: not bound.
  object.SetSignalId("Visible", 9);

  // A failed lookup must leave the output alone; 777 is none of the handles or ids set here, so a
  // stray write would show.
  uint32_t value = 777;
  EXPECT_TRUE(object.LookupSignalHandle("GPS_x", value));
  EXPECT_EQ(11u, value);
  EXPECT_TRUE(object.LookupSignalId("GPS_x", value));
  EXPECT_EQ(3u, value);
  value = 777;
  EXPECT_FALSE(object.LookupSignalHandle("gps_x", value));
  EXPECT_FALSE(object.LookupSignalHandle("Visible", value));
  EXPECT_EQ(777u, value);
  EXPECT_TRUE(object.IsSignalBound("GPS_y"));
  EXPECT_FALSE(object.IsSignalBound("Visible"));

  // Iteration follows the map's key order.
  std::vector<std::pair<std::string, uint32_t>> seen;
  // GetNextSignal moves the position on and sets it to null after the last entry, which ends the
  // loop. GPS_y was bound first but must come second, so insertion order would fail here.
  // "Visible" has no handle and must not appear.
  for (POSITION pos = object.GetFirstSignalPosition(); pos;) {
    CString key;
    uint32_t handle = 0;
    object.GetNextSignal(pos, key, handle);
    seen.emplace_back(key.GetString(), handle);
  }
  EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{"GPS_x", 11}, {"GPS_y", 21}}), seen);

  object.RemoveSignal("GPS_x");
  EXPECT_FALSE(object.LookupSignalHandle("GPS_x", value));
  EXPECT_FALSE(object.LookupSignalId("GPS_x", value));
  object.RemoveAllSignals();
  EXPECT_EQ(0, object.GetSignalCount());
  // "Visible" had only an id, so this shows that RemoveAllSignals clears the ids along with the
  // handles.
  EXPECT_FALSE(object.LookupSignalId("Visible", value));
}

// The target is filled with entries and flags the source lacks, and the source with values that
// differ from the target's. Each check can then tell kept, overwritten and copied apart. On a key
// both sides have, the source wins: GPS_x becomes "8.000000".
TEST(GPSObject, AssignMergesMapsAndCopiesOnlyTheListedFields) {
  VGPSObject target(1, 2, false);
  target.SetSignalHandle("Visible", 5);
  target.SetSignalId("Visible", 6);
  target.SetAttribute("Only", "target");
  target.SetMaster(true);
  target.SetShowingName(true);
  target.SetInfoViewBlockMinimized(true);
  target.SetSecondCursorMarker(true);
  target.GetTrack()->AddPosition(1, 2, 3);
  // The pointer is remembered because Assign must neither swap the track nor empty it. The address
  // and the single position added above are both checked afterwards.
  VGPSTrack* const track = target.GetTrack();

  VGPSObject source(8000000, 49000000, true);
  source.SetSignalHandle("GPS_x", 11);
  source.SetSignalId("GPS_x", 3);
  source.SetAttribute("DisplayName", "Car");
  source.SetDisplayName("Car");
  source.SetTime(123);
  source.SetAltitude(4.5);
  source.SetCourse(90.0);
  source.SetSpeed(12.0);
  source.SetImageFile("C:\\img.bmp");
  source.SetImageCount(3);
  source.SetImageIndex(2);
  source.SetScreenX(10);
  source.SetScreenY(20);
  // The target starts as not shown but visible, the source is shown but not visible. Both flags
  // must change, in opposite directions, so mixing them up would be noticed.
  source.SetVisible(false);
  source.SetTrackVisible(true);
  source.SetIsBrisen(true);
  source.SetCourseText("90.0");

  target.Assign(source);

  uint32_t value = 0;
  EXPECT_TRUE(target.LookupSignalHandle("Visible", value));
  EXPECT_EQ(5u, value);
  EXPECT_TRUE(target.LookupSignalId("Visible", value));
  EXPECT_EQ(6u, value);
  EXPECT_TRUE(target.LookupSignalHandle("GPS_x", value));
  EXPECT_EQ(11u, value);
  EXPECT_STREQ("target", target.GetAttribute("Only"));
  EXPECT_STREQ("Car", target.GetAttribute("DisplayName"));
  EXPECT_STREQ("8.000000", target.GetAttribute("GPS_x"));
  // "Master" is an attribute of the target only, so it stays too.
  EXPECT_STREQ("1", target.GetAttribute("Master"));

  EXPECT_EQ(123, target.GetTime());
  EXPECT_STREQ("Car", target.GetDisplayName());
  EXPECT_EQ(4.5, target.GetAltitude());
  EXPECT_EQ(90.0, target.GetCourse());
  EXPECT_EQ(12.0, target.GetSpeed());
  EXPECT_STREQ("C:\\img.bmp", target.GetImageFile());
  EXPECT_EQ(3, target.GetImageCount());
  EXPECT_EQ(2, target.GetImageIndex());
  EXPECT_EQ(8000000, target.GetLongitude());
  EXPECT_EQ(49000000, target.GetLatitude());
  EXPECT_EQ(10, target.GetScreenX());
  EXPECT_EQ(20, target.GetScreenY());
  EXPECT_TRUE(target.IsShown());
  EXPECT_FALSE(target.IsVisible());
  EXPECT_TRUE(target.IsTrackVisible());
  EXPECT_TRUE(target.IsBrisen());

  // Not copied.
  EXPECT_TRUE(target.IsMaster());
  EXPECT_TRUE(target.IsSecondCursorMarker());
  EXPECT_TRUE(target.IsShowingName());
  EXPECT_TRUE(target.IsInfoViewBlockMinimized());
  // The text fields stay as they were although the numbers changed. After Assign the target has
  // course 90.0 with the text "0.0", and longitude 8000000 with the text "0.000001" from its own
  // constructor. Callers have to refresh the texts themselves.
  EXPECT_STREQ("0.0", target.GetCourseText());
  EXPECT_STREQ("0.000001", target.GetLongitudeText());
  EXPECT_EQ(track, target.GetTrack());
  EXPECT_EQ(1, target.GetTrack()->GetPositionCount());

  // Onto itself: nothing changes.
  target.Assign(target);
  EXPECT_EQ(123, target.GetTime());
}

// Every case states the full set of decoded fields it checks, not just the one its key feeds, so a
// key that writes into a wrong field fails too.
TEST(GPSObject, HostValuesDecodeWithNoPositionForNaNAndOverflow) {
  struct Case {
    const char* key;
    // Degrees are scaled to millionths and cut toward zero: 8.1234567 gives 8123456.7 and then
    // 8123456, and the negative value gives -8123456, not -8123457. A result that does not fit 32
    // bits becomes kNoPosition: 2147.5 scales to 2147500000, above the limit of 2147483647.
    double value;
    int32_t longitude;
    int32_t latitude;
    // The index is cut toward zero as well, 2.9 to 2 and -1.5 to -1. NaN and values too large for
    // 32 bits give INT32_MIN, which no frame matches.
    int32_t imageIndex;
    // Both flags are on only for values above zero. 0.25 counts as on, while -1.0 and NaN count as
    // off, so neither a plain comparison with zero for inequality nor a cast to an integer would
    // do.
    bool visible;
    bool trackVisible;
  } cases[] = {
      {"GPS_x", 8.1234567, 8123456, 0, 0, true, false},
      {"GPS_x", -8.1234567, -8123456, 0, 0, true, false},
      {"GPS_x", kNaN, VGPSObject::kNoPosition, 0, 0, true, false},
      {"GPS_x", 1e12, VGPSObject::kNoPosition, 0, 0, true, false},
      {"GPS_x", -kInf, VGPSObject::kNoPosition, 0, 0, true, false},
      {"GPS_y", 49.5, 0, 49500000, 0, true, false},
      {"GPS_y", 2147.5, 0, VGPSObject::kNoPosition, 0, true, false},
      {"Image_Index", 2.9, 0, 0, 2, true, false},
      {"Image_Index", -1.5, 0, 0, -1, true, false},
      {"Image_Index", kNaN, 0, 0, INT32_MIN, true, false},
      {"Image_Index", 1e10, 0, 0, INT32_MIN, true, false},
      {"Visible", 0.0, 0, 0, 0, false, false},
      {"Visible", -1.0, 0, 0, 0, false, false},
      {"Visible", kNaN, 0, 0, 0, false, false},
      {"Visible", 0.25, 0, 0, 0, true, false},
      {"TrackVisible", 1.0, 0, 0, 0, true, true},
      {"TrackVisible", kNaN, 0, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
    // A new struct per case supplies the defaults for the fields the key does not feed: zeros,
    // visible on, track off.
    VGPSObjectValues values;
    ASSERT_TRUE(VGPSObject::DecodeSignalValue(c.key, c.value, values));
    EXPECT_EQ(c.longitude, values.longitude);
    EXPECT_EQ(c.latitude, values.latitude);
    EXPECT_EQ(c.imageIndex, values.imageIndex);
    EXPECT_EQ(c.visible, values.visible);
    EXPECT_EQ(c.trackVisible, values.trackVisible);
  }

  VGPSObjectValues values;
  // Unlike a position, a course keeps its NaN. The struct is reused for the next two keys, which
  // shows that decoding one key leaves room for the others to add theirs.
  ASSERT_TRUE(VGPSObject::DecodeSignalValue("GPS_course", kNaN, values));
  EXPECT_TRUE(std::isnan(values.course));
  ASSERT_TRUE(VGPSObject::DecodeSignalValue("GPS_speed", 33.0, values));
  ASSERT_TRUE(VGPSObject::DecodeSignalValue("GPS_z", -4.0, values));
  EXPECT_EQ(33.0, values.speed);
  EXPECT_EQ(-4.0, values.altitude);
  // Keys that no value feeds, and wrong case.
  for (const char* key : {"DisplayName", "gps_x", "Image_Count", ""}) {
    // A refused key must return false and leave the defaults as they are, so a caller can pass in
    // live values without saving them first.
    VGPSObjectValues untouched;
    EXPECT_FALSE(VGPSObject::DecodeSignalValue(key, 1.0, untouched)) << key;
    EXPECT_EQ(0, untouched.longitude);
    EXPECT_TRUE(untouched.visible);
  }
  EXPECT_FALSE(VGPSObject::DecodeSignalValue(nullptr, 1.0, values));

  VGPSObject object(1, 2, true);
  EXPECT_TRUE(object.HasPosition());
  values = object.GetValues();
  // One missing coordinate is enough: the latitude is still 2, yet the object no longer has a
  // position.
  values.longitude = VGPSObject::kNoPosition;
  object.SetValues(values);
  EXPECT_FALSE(object.HasPosition());
}

// Speed and altitude can change without a redraw being called for, while position, course, both
// flags and the image index cannot. A NaN course needs its own check, because a test such as
// "difference greater than a limit" is false for NaN and would hide the change.
TEST(GPSObject, DisplayChangesIgnoreSpeedAndAltitudeButNotANaNCourse) {
  const VGPSObjectValues before;
  // Applies a single change to a copy of the defaults, so each result below depends on one field
  // only.
  auto changed = [&before](auto change) {
    VGPSObjectValues after = before;
    change(after);
    return VGPSObject::DisplayValuesDiffer(before, after);
  };
  // The unchanged copy guards against a comparison that reports a difference every time, which
  // would satisfy the true cases below.
  EXPECT_FALSE(changed([](VGPSObjectValues&) {}));
  EXPECT_FALSE(changed([](VGPSObjectValues& v) { v.speed = 50.0; }));
  EXPECT_FALSE(changed([](VGPSObjectValues& v) { v.altitude = 50.0; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.longitude = 1; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.latitude = 1; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.course = 1.0; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.course = kNaN; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.visible = false; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.imageIndex = 1; }));
  EXPECT_TRUE(changed([](VGPSObjectValues& v) { v.trackVisible = true; }));
}

TEST(GPSObject, AttributeDisplayNamesComeFromTheStringResources) {
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {
      {"DisplayName", "name 8137"},  {"GPS_x", "name 8056"},        {"GPS_y", "name 8059"},
      {"GPS_z", "name 8132"},        {"GPS_course", "name 8131"},   {"GPS_speed", "name 8130"},
      {"Master", "name 8037"},       {"Visible", "name 8189"},      {"Image_File", "name 8203"},
      {"Image_Count", "name 8204"},  {"Image_Index", "name 8205"},  {"TrackVisible", "name 8247"},
      {"InfoViewBlockMinimized", "name 8038"},                      {"IsShowingName", "name 8245"},
      {"gps_x", "???"},              {"Other", "???"},              {"", "???"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.name, VGPSObject::GetAttributeDisplayName(c.key)) << c.key;
  EXPECT_STREQ("???", VGPSObject::GetAttributeDisplayName(nullptr));
}

TEST(GPSObject, QualifiedNameIsDisplayNameSlashKey) {
  VGPSObject object(0, 0, true);
  object.SetAttribute("DisplayName", "Car");
  // The field still holds the default "GPS Object" at this point, so "Car" shows that the
  // attribute is asked first.
  EXPECT_STREQ("Car/GPS_x", BuildQualifiedName(&object, "GPS_x"));
  object.RemoveAttribute("DisplayName");
  // With the attribute gone the field is the fallback. A null object yields an empty string,
  // without even the slash or the key.
  object.SetDisplayName("Field");
  EXPECT_STREQ("Field/GPS_y", BuildQualifiedName(&object, "GPS_y"));
  EXPECT_STREQ("", BuildQualifiedName(nullptr, "GPS_x"));
}

// A module directory with bmp\000.bmp (2 pixels wide), bmp\d000.bmp (4) and
// an own image file own.bmp (6).
class GPSObjectImageTest : public testing::Test {
 protected:
  // The three widths differ so that BitmapWidth alone tells which file was loaded. The bmp folder
  // has to exist before files are written into it. A failed assertion here keeps the test body
  // from running on a half-built directory.
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(CreateDirectoryA(folder.File("bmp").c_str(), nullptr));
    ASSERT_TRUE(folder.Write("bmp\\000.bmp", TestSupport::BmpBytes(2, 1, RGB(0x7f, 0x7f, 0x7f))));
    ASSERT_TRUE(folder.Write("bmp\\d000.bmp", TestSupport::BmpBytes(4, 1, RGB(0x7f, 0x7f, 0x7f))));
    ASSERT_TRUE(folder.Write("own.bmp", TestSupport::BmpBytes(6, 1, RGB(0x7f, 0x7f, 0x7f))));
  }
  const char* Directory() const { return folder.path().c_str(); }

  // Google Test creates a new fixture for each test, so a test may delete files from the folder
  // without disturbing the others.
  TempFolder folder;
};

// Frames lie side by side in the bitmap. Six pixels divided by three frames makes each 2 wide, so
// frame 2 runs from 2 * 2 = 4 to 6 and takes the full height of 1.
TEST_F(GPSObjectImageTest, OwnImageFileIsLoadedWithItsFrames) {
  VGPSObject object(0, 0, true);
  object.SetImageFile(folder.File("own.bmp").c_str());
  object.SetImageCount(3);
  object.SetImageIndex(2);
  object.LoadObjectImage(Directory());
  EXPECT_EQ(6, BitmapWidth(object.GetImage()));
  EXPECT_EQ(3, object.GetImageCount());
  EXPECT_EQ(2, object.GetImageIndex());
  EXPECT_STREQ(folder.File("own.bmp").c_str(), object.GetImageFile());
  RECT frame = {};
  ASSERT_TRUE(object.GetImageFrame(&frame));
  EXPECT_EQ(4, frame.left);
  EXPECT_EQ(6, frame.right);
  EXPECT_EQ(0, frame.top);
  EXPECT_EQ(1, frame.bottom);

  // Frames that do not exist draw nothing.
  const std::pair<int, int> absent[] = {{3, 3}, {3, -1}, {0, 0}, {-2, 0}, {7, 0}};
  // With three frames the valid indexes are 0 to 2, so 3 and -1 are out. Counts of 0 and -2 have
  // no frames and must not reach a division. Seven frames in six pixels would be 6 / 7 = 0 pixels
  // wide, which is refused as well.
  for (const auto& [count, index] : absent) {
    object.SetImageCount(count);
    object.SetImageIndex(index);
    EXPECT_FALSE(object.GetImageFrame(&frame)) << count << " " << index;
  }
}

// The marker flag selects the fallback, d000.bmp with it and 000.bmp without. A count of 0 rules
// out the own file even though it exists, so that case also ends at width 2.
TEST_F(GPSObjectImageTest, MissingImagesFallBackToTheModuleFolder) {
  struct Case {
    const char* what;
    bool marker;
    std::string file;
    int count;
    int expectedWidth;
  } cases[] = {
      {"missing own file", false, folder.File("none.bmp"), 3, 2},
      {"no own file", false, "", 3, 2},
      {"own file but count 0", false, folder.File("own.bmp"), 0, 2},
      {"marker, missing own file", true, folder.File("none.bmp"), 3, 4},
      {"marker, no own file", true, "", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VGPSObject object(0, 0, true);
    object.SetSecondCursorMarker(c.marker);
    object.SetImageFile(c.file.c_str());
    // The count and index are set to values the fallback cannot keep, so the reset checked below
    // has to happen during loading.
    object.SetImageCount(c.count);
    object.SetImageIndex(2);
    object.LoadObjectImage(Directory());
    EXPECT_EQ(c.expectedWidth, BitmapWidth(object.GetImage()));
    // The fallback image is a single frame. Leaving a count of 3 and an index of 2 would cut a
    // piece out of it instead of drawing it whole.
    EXPECT_EQ(1, object.GetImageCount());
    EXPECT_EQ(0, object.GetImageIndex());
  }
}

// An image is loaded first on purpose: the later null then proves that a failed load drops the
// previous bitmap instead of keeping a stale one.
TEST_F(GPSObjectImageTest, WithoutAnyImageTheObjectHasNone) {
  VGPSObject object(0, 0, true);
  object.SetImageFile(folder.File("own.bmp").c_str());
  object.LoadObjectImage(Directory());
  ASSERT_NE(nullptr, object.GetImage());

  ASSERT_TRUE(DeleteFileA(folder.File("bmp\\000.bmp").c_str()));
  // Neither the own file nor the fallback exists now, so the load ends with no bitmap, a count of
  // 0 and a cleared file name. The attempt also forgets which file was asked for.
  object.SetImageFile(folder.File("none.bmp").c_str());
  object.LoadObjectImage(Directory());
  EXPECT_EQ(nullptr, object.GetImage());
  EXPECT_EQ(0, object.GetImageCount());
  EXPECT_STREQ("", object.GetImageFile());
  RECT frame = {};
  EXPECT_FALSE(object.GetImageFrame(&frame));
}

// Without a directory the call must leave the object alone. The bitmap of the first load and the
// newly set name both have to survive, in contrast to a load that ran and found nothing, which
// clears them.
TEST_F(GPSObjectImageTest, EmptyDirectoryChangesNothing) {
  VGPSObject object(0, 0, true);
  object.LoadObjectImage(Directory());
  ASSERT_EQ(2, BitmapWidth(object.GetImage()));
  object.SetImageFile(folder.File("none.bmp").c_str());
  object.LoadObjectImage("");
  object.LoadObjectImage(nullptr);
  EXPECT_EQ(2, BitmapWidth(object.GetImage()));
  EXPECT_STREQ(folder.File("none.bmp").c_str(), object.GetImageFile());
}

// --- VGPSTrack ---

std::vector<int64_t> Times(const VGPSTrack& track) {
  std::vector<int64_t> out;
  // GetNext returns the element at the position and moves on to the following one, so an empty
  // list gives an empty vector.
  for (POSITION pos = track.GetTimes().GetHeadPosition(); pos;) out.push_back(track.GetTimes().GetNext(pos));
  return out;
}

std::vector<double> Longitudes(const VGPSTrack& track) {
  std::vector<double> out;
  for (POSITION pos = track.GetPositions().GetHeadPosition(); pos;) {
    // Only the x part is kept; tests that need y read the list itself.
    out.push_back(track.GetPositions().GetNext(pos).GetX());
  }
  return out;
}

std::vector<int32_t> PointXs(const VGPSTrack& track) {
  std::vector<int32_t> out;
  for (POSITION pos = track.GetTrackPoints().GetHeadPosition(); pos;) {
    out.push_back(track.GetTrackPoints().GetNext(pos).x);
  }
  return out;
}

// An unset last position reads as -400 on both axes, not as 0, 0, so it can be told from a real
// position at the origin.
TEST(GPSTrack, StartsEmptyWithoutSource) {
  VGPSTrack track;
  EXPECT_STREQ("NoTrackSource", track.GetSource());
  EXPECT_EQ(-400.0, track.GetLastPosition().GetX());
  EXPECT_EQ(-400.0, track.GetLastPosition().GetY());
  EXPECT_EQ(0, track.GetLastTime());
  EXPECT_EQ(0, track.GetPositionCount());
  EXPECT_EQ(0, track.GetTrackPointCount());
}

// The first two equal positions are both stored, and the third is dropped together with its time
// of 30. Positions and times must stay in step, since entry n of one list belongs to entry n of
// the other.
TEST(GPSTrack, ARepeatedPositionIsSkippedOnlyOnceTheHistoryHoldsTwo) {
  VGPSTrack track;
  track.AddPosition(5, 6, 10);
  track.AddPosition(5, 6, 20);
  track.AddPosition(5, 6, 30);
  EXPECT_EQ((std::vector<int64_t>{10, 20}), Times(track));
  track.AddPosition(5, 7, 40);
  // 5, 6 is already in the history, but only the newest entry is compared, and that is 5, 7.
  // Coming back to an earlier place is therefore recorded.
  track.AddPosition(5, 6, 50);
  EXPECT_EQ((std::vector<int64_t>{10, 20, 40, 50}), Times(track));
  EXPECT_EQ(track.GetPositions().GetTail().GetY(), 6.0);
}

TEST(GPSTrack, LimitedHistoryKeepsTheNewestPositionsAndTimes) {
  VGPSTrack track;
  // 150 additions with room for 100 drop the oldest 50, numbers 0 to 49. Positions 50 to 149
  // remain, and the times from 1050 to 1149 have to be dropped in step with them.
  for (int i = 0; i < 150; ++i) track.AddPositionLimited(i, 0, 1000 + i, 100);
  ASSERT_EQ(100, track.GetPositionCount());
  ASSERT_EQ(100, track.GetTimes().GetCount());
  EXPECT_EQ(50.0, track.GetPositions().GetHead().GetX());
  EXPECT_EQ(149.0, track.GetPositions().GetTail().GetX());
  EXPECT_EQ(1050, track.GetTimes().GetHead());
  EXPECT_EQ(1149, track.GetTimes().GetTail());

  // A maximum of 0 or below empties the history instead of running past it.
  track.AddPositionLimited(1, 1, 1, 0);
  EXPECT_EQ(0, track.GetPositionCount());
  track.AddPositionLimited(1, 1, 1, -5);
  EXPECT_EQ(0, track.GetPositionCount());
  EXPECT_EQ(0, track.GetTimes().GetCount());
}

TEST(GPSTrack, PushedPointsRunNewestFirstWithinTheMaximum) {
  VGPSTrack track;
  // Points go in at the head and the surplus leaves at the tail, so after five pushes with a
  // maximum of 3 the points 1 and 2 are gone.
  for (int i = 1; i <= 5; ++i) track.PushTrackPoint(i, -i, i * 100, 3);
  EXPECT_EQ((std::vector<int32_t>{5, 4, 3}), PointXs(track));
  const VTrackPoint& head = track.GetTrackPoints().GetHead();
  EXPECT_EQ(-5, head.y);
  EXPECT_EQ(500, head.time);
  EXPECT_FALSE(head.newSegment);

  // Appending adds at the tail and takes no maximum, so the list may grow past the limit given to
  // earlier pushes. The next push applies its own limit to the whole list.
  track.AppendTrackPoint(9, 9, 1, true);
  EXPECT_EQ((std::vector<int32_t>{5, 4, 3, 9}), PointXs(track));
  EXPECT_TRUE(track.GetTrackPoints().GetTail().newSegment);

  track.PushTrackPoint(7, 7, 7, -1);
  EXPECT_EQ(0, track.GetTrackPointCount());
}

// What keeps a drawing of the pixel track relies on: pushes and drops are
// counted, every other change of the pixel track gives a new stamp, and no
// two tracks share one.
TEST(GPSTrack, PixelTrackChangesAreCountedOrStamped) {
  VGPSTrack track;
  auto other = std::make_unique<VGPSTrack>();
  EXPECT_NE(track.GetTrackPointsStamp(), other->GetTrackPointsStamp());
  const uint64_t first = track.GetTrackPointsStamp();
  for (int i = 1; i <= 5; ++i) track.PushTrackPoint(i, i, i, 3);
  // Pushes must leave the stamp alone, so a reader can follow them by the counters: 5 pushed less
  // 2 dropped leaves the 3 points in the list. A new stamp tells it to start over.
  EXPECT_EQ(first, track.GetTrackPointsStamp());
  EXPECT_EQ(5u, track.GetPushedTrackPoints());
  EXPECT_EQ(2u, track.GetDroppedTrackPoints());
  // History changes leave the pixel track and its stamp alone.
  track.AddPosition(1, 2, 3);
  track.RemoveAllPositions();
  EXPECT_EQ(first, track.GetTrackPointsStamp());

  // Collects every stamp seen so far, including the second track's, so each new one is compared
  // with all of them and not just with the one before.
  std::vector<uint64_t> stamps{first, other->GetTrackPointsStamp()};
  const std::function<void(VGPSTrack&)> changes[] = {
      [](VGPSTrack& t) { t.AppendTrackPoint(1, 1, 1, false); },
      [](VGPSTrack& t) { t.RemoveAllTrackPoints(); },
      [](VGPSTrack& t) { t.RemoveAll(); },
  };
  for (const auto& change : changes) {
    change(track);
    EXPECT_EQ(std::count(stamps.begin(), stamps.end(), track.GetTrackPointsStamp()), 0);
    stamps.push_back(track.GetTrackPointsStamp());
  }
  // A track made where a deleted one lay.
  other.reset();
  // The old track is destroyed before this one is made, so the new one may get the same address. A
  // stamp taken from the address, or a count starting again per track, would then repeat.
  other = std::make_unique<VGPSTrack>();
  EXPECT_EQ(std::count(stamps.begin(), stamps.end(), other->GetTrackPointsStamp()), 0);
}

// Reset puts back only the source and the last position, to the values a new track has. The
// history and the pixel points need RemoveAll, which empties the position, time and point lists
// together.
TEST(GPSTrack, ResetKeepsTheListsAndRemoveAllEmptiesThem) {
  VGPSTrack track;
  track.SetSource("FILE:run1");
  track.SetLastPosition(VGPSPosition(1.0, 2.0));
  track.SetLastTime(77);
  track.AddPosition(1, 2, 3);
  track.AppendTrackPoint(1, 2, 3, false);
  EXPECT_STREQ("FILE:run1", track.GetSource());
  EXPECT_EQ(1.0, track.GetLastPosition().GetX());

  track.Reset();
  EXPECT_STREQ("NoTrackSource", track.GetSource());
  EXPECT_EQ(-400.0, track.GetLastPosition().GetX());
  EXPECT_EQ(-400.0, track.GetLastPosition().GetY());
  EXPECT_EQ(1, track.GetPositionCount());
  EXPECT_EQ(1, track.GetTrackPointCount());
  EXPECT_EQ((std::vector<double>{1.0}), Longitudes(track));

  track.RemoveAll();
  EXPECT_EQ(0, track.GetPositionCount());
  EXPECT_EQ(0, track.GetTimes().GetCount());
  EXPECT_EQ(0, track.GetTrackPointCount());
}

}  // namespace
