// Tests of "GPS.ini": round trip, entries without position keys, locations
// at exactly 0 degrees, multi-line texts, stale keys, a hand-edited file
// read in one walk as key by key, and a file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "maps/locations/DialogDriver.h"
#include "maps/locations/LocationFile.h"
#include "util/ProfileReader.h"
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

// What the list reads when every key is looked up on its own through the
// profile reader (whose lookups answer as the system's profile functions).
std::vector<Maps::VLocationEntry> ReadByLookups(const char* file) {
  const VProfileReader reader(file);
  std::vector<Maps::VLocationEntry> entries;
  const int count = std::min(reader.ReadInt("LOCATIONS", "Count", 0), Maps::kMaxLocationCount);
  for (const int i : reader.EntryNumbers("LOCATIONS", "x", count)) {
    const std::string n = std::to_string(i);
    Maps::VLocationEntry entry;
    entry.x = reader.ReadInt("LOCATIONS", ("x_" + n).c_str(), INT_MIN);
    entry.y = reader.ReadInt("LOCATIONS", ("y_" + n).c_str(), INT_MIN);
    if (entry.x == INT_MIN || entry.y == INT_MIN) continue;
    entry.bitmap = reader.ReadString("LOCATIONS", ("bitmap_" + n).c_str(), "");
    entry.text = reader.ReadStringList("LOCATIONS", ("text_" + n).c_str());
    entries.push_back(entry);
  }
  return entries;
}

// The list is read in one walk over its section; on a hand-edited file it
// must read what looking up each key reads: names in any case, the first
// line of a name (also one without "="), lines out of order, a text count
// beyond the lines present, keys with leading zeros, Count after the
// entries, a repeated section.
TEST_F(LocationFileTest, OneWalkReadsWhatTheLookupsRead) {
  ASSERT_TRUE(folder.Write("GPS.ini",
                           "[LOCATIONS]\r\n"
                           "x_0=100\r\nY_0=200\r\ntext_0_Count=3\r\n"
                           "text_0_2=\"second \"\"quoted\"\"\"\r\nTEXT_0_1=first\r\n"
                           "text_0_1=hidden by the first\r\ntext_0_3\r\nbitmap_0='a.bmp'\r\n"
                           "x_1\r\nx_1=hidden by the line without a value\r\ny_1=5\r\n"
                           "x_2=0x10\r\ny_2=\"-7\"\r\ntext_2_count=5\r\ntext_2_2=two\r\n"
                           "bitmap_2=b.bmp\r\nBITMAP_2=not this\r\n"
                           "x_03=another key\r\ny_3=1\r\nx_3=  30  \r\ntext_3_Count=2\r\n"
                           "text_3_1=, ;after a comma\r\ntext_3_02=not line 2\r\n"
                           "x_4=\r\ny_4=4\r\n"
                           "text_5_1=one\r\ntext_5_0=zero\r\nx_5=5\r\ny_5=5\r\ntext_5_Count=1\r\n"
                           "x_6=6\r\nCount=6\r\ncount=99\r\ny_6=6\r\n"
                           "[locations]\r\nx_4=4\r\n"));
  const std::vector<Maps::VLocationEntry> walked = Maps::ReadLocationEntries(File());
  const std::vector<Maps::VLocationEntry> looked = ReadByLookups(File());
  ASSERT_EQ(walked.size(), looked.size());
  for (size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(walked[i].x, looked[i].x);
    EXPECT_EQ(walked[i].y, looked[i].y);
    EXPECT_STREQ(walked[i].bitmap, looked[i].bitmap);
    EXPECT_STREQ(walked[i].text, looked[i].text);
  }
  // Entries 0, 2, 3 and 5; 1 and 4 have no x, 6 lies past the count.
  ASSERT_EQ(walked.size(), 4u);
  EXPECT_STREQ(walked[0].text, "first\r\nsecond \"quoted\"");
  EXPECT_STREQ(walked[0].bitmap, "a.bmp");
  EXPECT_EQ(walked[1].x, 16);
  EXPECT_EQ(walked[1].y, -7);
  EXPECT_STREQ(walked[1].text, "\r\ntwo");
  EXPECT_STREQ(walked[1].bitmap, "b.bmp");
  EXPECT_EQ(walked[2].x, 30);
  EXPECT_STREQ(walked[2].text, "");
  EXPECT_STREQ(walked[3].text, "one");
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
