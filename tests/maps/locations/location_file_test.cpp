// Tests of "GPS.ini": round trip, entries without position keys, locations
// at exactly 0 degrees, multi-line texts, stale keys, and a file that
// cannot be written.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "maps/locations/DialogDriver.h"
#include "maps/locations/LocationFile.h"
#include "util/ProfileUtil.h"
#include "util/TempFolder.h"

namespace {

class LocationFileTest : public testing::Test {
 protected:
  CString Dir() const { return CString(folder.path().c_str()); }
  CString File() const { return Maps::LocationFilePath(Dir()); }
  TempFolder folder;
  TestSupport::MessageBoxRecorder boxes;
};

TEST_F(LocationFileTest, RoundTripKeepsOrderFieldsAndZeroDegrees) {
  VGPSLocationArray saved;
  saved.Add(VGPSLocation("harbour.bmp", "Harbour\r\nGate 2", 9123456, 48654321));
  saved.Add(VGPSLocation("", "Null Island", 0, 0));
  saved.Add(VGPSLocation("x.bmp", "Say \"hi\"", -73985664, 0));
  saved.Add(VGPSLocation("", "", 0, -33868820));
  ASSERT_TRUE(Maps::SaveLocations(Dir(), saved));
  EXPECT_TRUE(TestSupport::MessageBoxRecorder::texts().empty());

  EXPECT_EQ(IniReadInt(File(), "LOCATIONS", "Count", -1), 4);
  EXPECT_EQ(IniReadInt(File(), "LOCATIONS", "text_0_Count", -1), 2);

  VGPSLocationArray loaded;
  loaded.Add(VGPSLocation("kept.bmp", "already there", 1, 2));  // load appends
  Maps::LoadLocations(Dir(), loaded);
  ASSERT_EQ(loaded.GetSize(), 5);
  EXPECT_STREQ(loaded[0].m_strText, "already there");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(loaded[i + 1].m_strBitmap, saved[i].m_strBitmap);
    EXPECT_STREQ(loaded[i + 1].m_strText, saved[i].m_strText);
    EXPECT_EQ(loaded[i + 1].m_nX, saved[i].m_nX);
    EXPECT_EQ(loaded[i + 1].m_nY, saved[i].m_nY);
  }
}

TEST_F(LocationFileTest, EntryWithoutPositionIsSkippedAndStaleKeysStay) {
  // Entry 1 has no x key: it is dropped, entries 0 and 2 load.
  const CString file = File();
  IniWriteInt(file, "LOCATIONS", "Count", 3);
  IniWriteInt(file, "LOCATIONS", "x_0", 1000000);
  IniWriteInt(file, "LOCATIONS", "y_0", 2000000);
  IniWriteStringList(file, "LOCATIONS", "text_0", "A");
  IniWriteInt(file, "LOCATIONS", "y_1", 5);
  IniWriteInt(file, "LOCATIONS", "x_2", 3000000);
  IniWriteInt(file, "LOCATIONS", "y_2", 4000000);
  IniWriteStringList(file, "LOCATIONS", "text_2", "C");
  IniWriteString(file, "LOCATIONS", "bitmap_2", "c.bmp");

  VGPSLocationArray loaded;
  Maps::LoadLocations(Dir(), loaded);
  ASSERT_EQ(loaded.GetSize(), 2);
  EXPECT_STREQ(loaded[0].m_strText, "A");
  EXPECT_EQ(loaded[1].m_nX, 3000000);
  EXPECT_STREQ(loaded[1].m_strBitmap, "c.bmp");

  ASSERT_TRUE(Maps::SaveLocations(Dir(), loaded));
  EXPECT_EQ(IniReadInt(file, "LOCATIONS", "Count", -1), 2);
  EXPECT_EQ(IniReadInt(file, "LOCATIONS", "x_1", -1), 3000000);
  // The old entry 2 stays in the file, unread.
  EXPECT_EQ(IniReadInt(file, "LOCATIONS", "x_2", -1), 3000000);
  VGPSLocationArray again;
  Maps::LoadLocations(Dir(), again);
  EXPECT_EQ(again.GetSize(), 2);
}

TEST_F(LocationFileTest, MissingFileOrDamagedCountGivesNothing) {
  VGPSLocationArray loaded;
  Maps::LoadLocations(Dir(), loaded);
  EXPECT_EQ(loaded.GetSize(), 0);
  IniWriteInt(File(), "LOCATIONS", "Count", -5);
  Maps::LoadLocations(Dir(), loaded);
  EXPECT_EQ(loaded.GetSize(), 0);
  // A huge count reads no further than the cap (and does not hang).
  IniWriteInt(File(), "LOCATIONS", "Count", INT_MAX);
  IniWriteInt(File(), "LOCATIONS", "x_0", 1);
  IniWriteInt(File(), "LOCATIONS", "y_0", 1);
  Maps::LoadLocations(Dir(), loaded);
  EXPECT_EQ(loaded.GetSize(), 1);
}

// The claimed count and the entries present bound the read together: no
// entry at or past the count, none past the list's cap, and a huge count
// costs only the entries the file holds.
TEST_F(LocationFileTest, CountAndEntriesPresentBoundTheRead) {
  const struct {
    int count;
    std::vector<int> entries;
    std::vector<int> loaded;
  } cases[] = {
      {1, {0, 1}, {0}},
      {INT_MAX, {0, 5000, Maps::kMaxLocationCount}, {0, 5000}},
      {3, {2, 0}, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    DeleteFileA(File());
    IniWriteInt(File(), "LOCATIONS", "Count", c.count);
    for (int i : c.entries) {
      IniWriteInt(File(), "LOCATIONS", ("x_" + std::to_string(i)).c_str(), i + 1);
      IniWriteInt(File(), "LOCATIONS", ("y_" + std::to_string(i)).c_str(), 7);
    }
    VGPSLocationArray loaded;
    Maps::LoadLocations(Dir(), loaded);
    std::vector<int> numbers;
    for (INT_PTR i = 0; i < loaded.GetSize(); ++i) numbers.push_back(loaded[i].m_nX - 1);
    EXPECT_EQ(numbers, c.loaded);
  }
}

TEST_F(LocationFileTest, UnwritableFileIsReported) {
  // Another process holds the file open without sharing.
  ASSERT_TRUE(folder.Write("GPS.ini", "[LOCATIONS]\r\nCount=0\r\n"));
  HANDLE lock = CreateFileA(File(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  VGPSLocationArray locations;
  locations.Add(VGPSLocation("", "Lost?", 1000000, 1000000));
  EXPECT_FALSE(Maps::SaveLocations(Dir(), locations));
  CloseHandle(lock);
  ASSERT_EQ(TestSupport::MessageBoxRecorder::texts().size(), 1u);
  EXPECT_NE(TestSupport::MessageBoxRecorder::texts()[0].find("GPS.ini"), std::string::npos);
}

}  // namespace
