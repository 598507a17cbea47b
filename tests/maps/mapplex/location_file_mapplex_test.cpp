// "GPS_JPN.ini" in a temporary module folder: the round trip with a
// two-line text and a location at 0 degrees, no keys left behind by an
// earlier longer list, files that are garbage or claim billions of entries,
// names whose bytes are Shift-JIS in a Western and a Japanese process, and
// a write that fails.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "maps/locations/DialogDriver.h"
#include "maps/mapplex/LocationFileMappleX.h"
#include "util/ProfileUtil.h"
#include "util/TempFolder.h"

namespace {

namespace Loc = Maps::MappleXLocations;

// Checks how Loc::Save and Loc::Load turn a list of locations into "GPS_JPN.ini" and back, in a
// temporary folder that is new for each test. Tests either save a list and look for lines in the
// raw file, or write raw bytes and load them. Entries are numbered from 0 in the section
// LOCATIONS; a text is split at its line breaks into lines numbered from 1, with their count in a
// key of its own. The message box recorder shows that a good round trip stays silent and a failed
// save speaks once.
class MappleXLocationFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.ok()); }
  CString Dir() const { return folder.path().c_str(); }
  std::string Read() const { return folder.Read("GPS_JPN.ini"); }
  // Searches the raw text of the whole file and knows nothing of sections, so a key proves to be
  // gone only if no other section uses it.
  bool Has(const std::string& line) const { return Read().find(line) != std::string::npos; }

  TempFolder folder;
  TestSupport::MessageBoxRecorder boxes;
};

TEST_F(MappleXLocationFileTest, RoundTripKeepsTextsAndPositionsAtZero) {
  VGPSLocationMappleXArray written;
  written.Add(VGPSLocationMappleX(503100000, 128448000, "3", "Harbour\r\nGate 2"));
  // On the equator and the prime meridian: written and read back.
  written.Add(VGPSLocationMappleX(0, 0, "", "Null Island"));
  // A set id makes the -1 expected after loading meaningful: it cannot be the value that was
  // saved.
  written[0].m_nSymbolId = 7;
  ASSERT_TRUE(Loc::Save(Dir(), written));
  EXPECT_TRUE(Has("Count=2"));
  // Two lines give the count 2 and the keys text_0_1 and text_0_2, each value in quotes; loading
  // joins them with a line break again.
  EXPECT_TRUE(Has("text_0_Count=2"));
  EXPECT_TRUE(Has("text_0_1=\"Harbour\""));
  EXPECT_TRUE(Has("text_0_2=\"Gate 2\""));
  EXPECT_TRUE(Has("x_0=503100000"));

  VGPSLocationMappleXArray read;
  Loc::Load(Dir(), read);
  ASSERT_EQ(read.GetSize(), 2);
  EXPECT_EQ(read[0].m_nX, 503100000);
  EXPECT_EQ(read[0].m_nY, 128448000);
  EXPECT_STREQ(read[0].m_strText, "Harbour\r\nGate 2");
  EXPECT_STREQ(read[0].m_strBitmap, "3");
  EXPECT_EQ(read[0].m_nSymbolId, -1) << "symbols are the control's, not the file's";
  EXPECT_EQ(read[1].m_nX, 0);
  EXPECT_EQ(read[1].m_nY, 0);
  EXPECT_TRUE(boxes.texts().empty());
}

// Load appends after what the array holds, and an icon text longer than
// 260 characters is cut there while shorter ones stay whole.
TEST_F(MappleXLocationFileTest, LoadAppendsAndCutsLongIconTexts) {
  // 300 characters against a limit of 260. The second entry has exactly 260 and must come through
  // whole, which pins the limit to the character.
  const std::string longIcon(300, '7');
  ASSERT_TRUE(folder.Write("GPS_JPN.ini", "[LOCATIONS]\r\nCount=2\r\nx_0=1\r\ny_0=2\r\nbitmap_0=" +
                                          longIcon + "\r\nx_1=3\r\ny_1=4\r\nbitmap_1=" +
                                          std::string(260, '5') + "\r\n"));
  VGPSLocationMappleXArray read;
  // Stands for a location already on the map: Load must leave its text and id alone and put the
  // file's entries at index 1 and 2.
  read.Add(VGPSLocationMappleX(9, 9, "1", "already there"));
  read[0].m_nSymbolId = 4;
  Loc::Load(Dir(), read);
  ASSERT_EQ(read.GetSize(), 3);
  EXPECT_STREQ(read[0].m_strText, "already there");
  EXPECT_EQ(read[0].m_nSymbolId, 4);
  EXPECT_EQ(read[1].m_strBitmap.Str(), longIcon.substr(0, 260));
  EXPECT_EQ(read[1].m_nX, 1);
  EXPECT_EQ(read[2].m_strBitmap.Str(), std::string(260, '5'));
  EXPECT_EQ(read[2].m_nY, 4);
  EXPECT_EQ(read[2].m_nSymbolId, -1);
}

TEST_F(MappleXLocationFileTest, ShorterListLeavesNoKeysOfTheLongerOne) {
  const std::string path = folder.File("GPS_JPN.ini");
  // A foreign key inside the section and a look-alike in another one: stale keys have to be
  // removed by section and by name.
  IniWriteString(path.c_str(), "LOCATIONS", "Comment", "kept");
  IniWriteString(path.c_str(), "OTHER", "x_4", "kept too");
  VGPSLocationMappleXArray five;
  for (int i = 0; i < 5; ++i)
    five.Add(VGPSLocationMappleX(1000 + i, 2000 + i, "1", "line 1\r\nline 2\r\nline 3"));
  ASSERT_TRUE(Loc::Save(Dir(), five));
  VGPSLocationMappleXArray two;
  two.Add(VGPSLocationMappleX(1, 1, "1", "one line"));
  two.Add(VGPSLocationMappleX(2, 2, "2", "two\r\nlines"));
  ASSERT_TRUE(Loc::Save(Dir(), two));
  for (const char* gone : {"x_2=", "y_4=", "bitmap_3=", "text_2_Count", "text_4_1=", "text_0_2=",
                           "text_0_3=", "text_1_3="})
    EXPECT_FALSE(Has(gone)) << gone;
  for (const char* kept : {"Comment=kept", "x_4=kept too", "text_1_2=\"lines\"", "text_0_1="})
    EXPECT_TRUE(Has(kept)) << kept;
  VGPSLocationMappleXArray read;
  Loc::Load(Dir(), read);
  ASSERT_EQ(read.GetSize(), 2);
  EXPECT_STREQ(read[0].m_strText, "one line");

  // Many stale keys go in one rewrite of the file, which keeps the rest.
  VGPSLocationMappleXArray many;
  // With x, y, bitmap, text count and two text lines each, 40 entries make 240 numbered keys; the
  // one-line entry saved next needs 5.
  for (int i = 0; i < 40; ++i) many.Add(VGPSLocationMappleX(1000 + i, 2000 + i, "1", "a\r\nb"));
  ASSERT_TRUE(Loc::Save(Dir(), many));
  VGPSLocationMappleXArray one;
  one.Add(VGPSLocationMappleX(7, 8, "2", "single"));
  ASSERT_TRUE(Loc::Save(Dir(), one));
  for (const char* gone : {"x_1=", "y_39=", "text_20_1=", "text_0_2=", "bitmap_39="})
    EXPECT_FALSE(Has(gone)) << gone;
  for (const char* kept : {"Comment=kept", "x_4=kept too", "Count=1", "x_0=7"}) EXPECT_TRUE(Has(kept)) << kept;
}

TEST_F(MappleXLocationFileTest, DamagedFilesGiveWhatTheyHoldWithoutStalling) {
  const struct {
    const char* name;
    std::string content;
    int expected;
  } cases[] = {
      {"garbage", std::string("\x01\x02[[[=\r\n\xff\xfe garbage\r\nCount=", 24), 0},
      {"a count far beyond the entries",
       "[LOCATIONS]\r\nCount=2147483647\r\nx_0=5\r\ny_0=6\r\nx_2=7\r\ny_2=8\r\n", 2},
      {"negative count", "[LOCATIONS]\r\nCount=-4\r\nx_0=5\r\ny_0=6\r\n", 0},
      {"an entry without its y", "[LOCATIONS]\r\nCount=2\r\nx_0=5\r\nx_1=7\r\ny_1=8\r\n", 1},
  };
  // Count is no more than an upper bound: 2147483647 with entries 0 and 2 gives 2, so the gap at 1
  // is passed over without walking the claimed range. A negative count gives nothing although x_0
  // exists, and an entry without its y is dropped while the next still loads.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(folder.Write("GPS_JPN.ini", c.content));
    VGPSLocationMappleXArray read;
    Loc::Load(Dir(), read);
    EXPECT_EQ(read.GetSize(), c.expected);
  }
  // No file at all.
  ::DeleteFileA(folder.File("GPS_JPN.ini").c_str());
  // An absent file reads as an empty list.
  VGPSLocationMappleXArray none;
  Loc::Load(Dir(), none);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(MappleXLocationFileTest, JapaneseNamesSurviveReadAndWriteInAnyProcess) {
  // "Tokyo Station" and "Gate" in Shift-JIS, as a Japanese system wrote them.
  const std::string tokyo = "\x93\x8c\x8b\x9e\x89\x77";
  const std::string gate = "\x89\xfc\x8e\x44";
  ASSERT_TRUE(folder.Write("GPS_JPN.ini", "[LOCATIONS]\r\nCount=1\r\nx_0=503100000\r\n"
                                          "y_0=128448000\r\ntext_0_Count=2\r\ntext_0_1=\"" +
                                              tokyo + "\"\r\ntext_0_2=\"" + gate +
                                              "\"\r\nbitmap_0=2\r\n"));
  // Texts are compared as bytes, so the result must not depend on the process's ANSI code page,
  // which the failure message prints.
  VGPSLocationMappleXArray read;
  Loc::Load(Dir(), read);
  ASSERT_EQ(read.GetSize(), 1);
  EXPECT_EQ(read[0].m_strText.Str(), tokyo + "\r\n" + gate) << "ANSI code page " << ::GetACP();
  ASSERT_TRUE(Loc::Save(Dir(), read));
  EXPECT_TRUE(Has("text_0_1=\"" + tokyo + "\""));
  EXPECT_TRUE(Has("text_0_2=\"" + gate + "\""));
}

TEST_F(MappleXLocationFileTest, FailedWriteIsReportedNotSwallowed) {
  VGPSLocationMappleXArray locations;
  locations.Add(VGPSLocationMappleX(1, 2, "", "x"));
  // The folder does not exist and Save does not create it, so the write fails: the result is false
  // and one message names the file.
  EXPECT_FALSE(Loc::Save((folder.path() + "missing\\folder\\").c_str(), locations));
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_NE(boxes.texts()[0].find("GPS_JPN.ini"), std::string::npos);
}

}  // namespace
