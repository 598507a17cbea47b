// Template files: what the reader makes of sources, objects and selections,
// the error list of TYPEs without a class and its dialog, bad files, the
// writer of the source sections (everything else kept, the file's time, a
// file that cannot be read left alone) and selection texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/FigraTemplate.h"
#include "figra_fixture.h"
#include "maps/locations/DialogDriver.h"
#include "res/NavrelResource.h"

namespace {

using namespace Figra;
using FigraTest::FigraHostTest;
using FigraTest::Lines;
using FigraTest::TempFolder;

// Writes small template files into a temporary folder, runs LoadFigraTemplate and SaveFigraSources
// on them, and checks the lists, the bytes left in the file and the write time. Read appends to
// the fixture's three lists and stores the file's time in lastWrite; the save tests hand the same
// members to the writer, so what one call leaves is the input of the next. The lists hold raw
// pointers that the fixture has to delete, and repeated reads make them grow unless ClearLists
// runs in between.
class TemplateTest : public FigraHostTest {
 protected:
  void TearDown() override {
    // The objects were made with the fixture's control and controller, so they are deleted before
    // the base class tears down.
    ClearLists();
    FigraHostTest::TearDown();
  }
  // Deletes what the reader appended, objects first.
  void ClearLists() {
    // DeleteAll must also empty the list: the bad-file loop counts from zero again after this
    // call, and TearDown runs it a second time.
    Figra::DeleteAll(loaded);
    Figra::DeleteAll(sources);
    Figra::DeleteAll(selections);
  }
  // True does not mean that a file was read: a missing or locked file gives true with nothing
  // appended, and just the empty path gives false. The file number becomes the "File.N" part of
  // the object keys.
  bool Read(const std::string& path, int fileNumber = 1, bool showErrors = false) {
    return LoadFigraTemplate(control, &controller, "C:\\base\\", path.c_str(), fileNumber, lastWrite,
                             sources, loaded, selections, showErrors);
  }
  // The error list as the dialog shows it: driven, read and closed.
  std::string ReadShowingErrors(const std::string& path) {
    TestSupport::LanguageLibrary library;
    EXPECT_TRUE(library.Ok());
    // Stays as it is when no dialog opens, so a failed text comparison names the reason.
    std::string shown = "<no dialog>";
    // Set up before Read, because the dialog opens inside that call and the step has to fetch the
    // text and click OK there.
    TestSupport::DialogDriver driver({[&shown](HWND dialog) {
      // GetDlgItemTextA cuts the text at the buffer's size; 65536 leaves room for an error list
      // that has grown too long to be noticed as such.
      std::vector<char> text(65536);
      GetDlgItemTextA(dialog, IDC_FIGRA_ERROR_TEXT, text.data(), static_cast<int>(text.size()));
      shown = text.data();
      TestSupport::DialogDriver::Click(dialog, IDOK);
    }});
    EXPECT_TRUE(Read(path, 1, true));
    EXPECT_TRUE(driver.Finished());
    return shown;
  }

  // Changed in place by both sides: the reader sets it to the file's time, and the writer moves it
  // on after its own write if it matched the file before.
  FILETIME lastWrite{};
  // Owns its elements through raw pointers, so a test that shortens the list has to delete them
  // first.
  VSourceArray sources;
  VFigraObjectArray loaded;
  VObjectSelectionArray selections;
};

// Holds a plain object (TYPE 1), two that take over the base folder for their pictures (10 and 16)
// and one that the controller has to supply (41). The quotes around run.dat must be gone from the
// bare path.
const std::string kTemplate = Lines({
    "; written by the editor",
    "[FIGRA_SOURCES]", "COUNT=2",
    "[FIGRA_SOURCE_1]", "NAME=GPS", "SOURCE=DEVICE:CAN1", "X1_Offset=0.5",
    "[FIGRA_SOURCE_2]", "NAME=Log", "SOURCE=FILE:\"run.dat\"",
    "[FIGRA_OBJECTS]", "COUNT=4",
    "[FIGRA_OBJECT_1]", "TYPE=1", "NAME=Cross", "X1=FIGRA_SOURCE:GPS:Msg:Lon",
    "[FIGRA_OBJECT_2]", "TYPE=10", "NAME=Picture", "Bitmap_File=car.bmp",
    "[FIGRA_OBJECT_3]", "TYPE=41", "NAME=Outside",
    "[FIGRA_OBJECT_4]", "TYPE=16", "NAME=Park",
    "[FIGRA_OBJECT_SELECTIONS]", "COUNT=1",
    "[FIGRA_OBJECT_SELECTION_1]", "NAME=Front", "SELECTION=1,2",
});

TEST_F(TemplateTest, TheReaderMakesSourcesObjectsAndSelections) {
  // Without this nobody would make TYPE 41, and three objects would be loaded instead of four.
  controller.externalType = 41;
  const std::string path = folder.Write("t.fgr", kTemplate);
  ASSERT_TRUE(Read(path, 0));
  ASSERT_EQ(sources.GetSize(), 2);
  EXPECT_EQ(sources[0]->GetName(), "GPS");
  EXPECT_DOUBLE_EQ(sources[0]->GetX1().GetPhysValue(), 0.5);
  EXPECT_EQ(sources[1]->GetBarePath(), "run.dat");
  EXPECT_EQ(sources[1]->GetBaseDirectory(), "C:\\base\\");

  ASSERT_EQ(loaded.GetSize(), 4);
  // Keys count objects from 0 while GetIndex keeps the number of the section: [FIGRA_OBJECT_1]
  // gives Object.0 with index 1.
  EXPECT_EQ(loaded[0]->GetKey(), "File.0/Object.0");
  EXPECT_EQ(loaded[0]->GetIndex(), 1);
  EXPECT_EQ(loaded[0]->GetName(), "Cross");
  EXPECT_EQ(loaded[0]->GetStandardParameter(VFigraObject::kX1).GetConfigString(),
            "FIGRA_SOURCE:GPS:Msg:Lon");
  // The cast checks the class chosen for the TYPE as well; a wrong class gives null and stops the
  // test at the next line.
  auto* bitmap = dynamic_cast<VFigraObjectBitmap*>(loaded[1]);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetImageFolder(), "C:\\base\\");
  EXPECT_EQ(bitmap->GetBitmapFile().GetConfigString(), "car.bmp");
  EXPECT_EQ(loaded[2]->GetKey(), "File.0/Object.2") << "the controller's own object";
  EXPECT_EQ(loaded[2]->GetName(), "Outside");
  // The controller is asked just for the TYPE that has no class here; 1, 10 and 16 never reach it.
  EXPECT_EQ(controller.askedTypes, std::vector<VFigraType>{41});
  auto* park = dynamic_cast<VFigraObject3DParkControl*>(loaded[3]);
  ASSERT_NE(park, nullptr);
  EXPECT_EQ(park->GetImageFolder(), "C:\\base\\");
  // Reading keeps the configured text alone. A parameter becomes valid later, through
  // ConnectSignals.
  for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
    EXPECT_FALSE(loaded[i]->GetStandardParameter(VFigraObject::kX1).IsValid()) << "nothing is bound";
  }

  ASSERT_EQ(selections.GetSize(), 1);
  EXPECT_EQ(selections[0]->GetName(), "Front");
  EXPECT_EQ(selections[0]->GetSelection(), "1,2");
  // A separate VIniFile asks for the time, so the reader's result is not compared with itself.
  VIniFile probe;
  FILETIME time{};
  ASSERT_TRUE(probe.GetFileWriteTime(path.c_str(), time));
  EXPECT_EQ(CompareFileTime(&time, &lastWrite), 0);
  EXPECT_EQ(TempFolder::Read(path), kTemplate) << "reading changed the file";

  // The reader appends to what the lists hold.
  ASSERT_TRUE(Read(path, 1));
  // Four old objects and four new ones. The object numbers start again at 0, and the file number
  // keeps the keys apart.
  EXPECT_EQ(loaded.GetSize(), 8);
  EXPECT_EQ(loaded[4]->GetKey(), "File.1/Object.0");
}

TEST_F(TemplateTest, TypesWithoutAClassAreListedInOneDialog) {
  // The fifth section has no TYPE line, which reads as -1. TYPE 1 alone has a class, so one of the
  // five objects is made.
  const std::string path = folder.Write("u.fgr", Lines({"[FIGRA_OBJECTS]", "COUNT=5", "[FIGRA_OBJECT_1]",
                                                        "TYPE=0", "[FIGRA_OBJECT_2]", "TYPE=1",
                                                        "[FIGRA_OBJECT_3]", "TYPE=40", "[FIGRA_OBJECT_4]",
                                                        "TYPE=3841", "[FIGRA_OBJECT_5]"}));
  const std::string shown = ReadShowingErrors(path);
  EXPECT_NE(shown.find("0,\r\n40,\r\n3841,\r\n-1"), std::string::npos) << shown;
  // A "%1" left in the text would mean that the list was never put into the message.
  EXPECT_EQ(shown.find("%1"), std::string::npos);
  ASSERT_EQ(loaded.GetSize(), 1);
  // The object keeps the number of its section although it is the first in the list; skipped
  // sections do not shift the numbers.
  EXPECT_EQ(loaded[0]->GetIndex(), 2);
  EXPECT_EQ(controller.askedTypes, (std::vector<VFigraType>{0, 40, 3841, -1}));
}

TEST_F(TemplateTest, BadFilesGiveWhatTheyHoldAndNothingCrashes) {
  std::string garbage;
  // Repeatable garbage: 131 is odd, so the bytes run through all 256 values before they repeat,
  // with zeros, line ends and brackets among them.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 131 + 7) & 0xFF);
  const std::string longName = "NAME=" + std::string(100000, 'n');
  // A source is made even for a missing section, so COUNT=2147483647 ends at kMaxTemplateSources,
  // while an object needs a TYPE with a class and a missing section gives none. Negative counts
  // act as 0, and a last line without a line end still counts.
  const struct {
    const char* name;
    std::string bytes;
    int loaded;
    int sources;
  } cases[] = {
      {"empty", "", 0, 0},
      {"garbage", garbage, 0, 0},
      {"truncated", "[FIGRA_OBJECTS]\r\nCOUNT=1\r\n[FIGRA_OBJECT_1]\r\nTYPE=1\r\nNAME=Cr", 1, 0},
      {"huge counts", Lines({"[FIGRA_SOURCES]", "COUNT=2147483647", "[FIGRA_OBJECTS]", "COUNT=99999999999",
                             "[FIGRA_OBJECT_SELECTIONS]", "COUNT=4000000000"}),
       0, kMaxTemplateSources},
      {"negative counts", Lines({"[FIGRA_SOURCES]", "COUNT=-3", "[FIGRA_OBJECTS]", "COUNT=-1"}), 0, 0},
      {"no ] and no =", Lines({"[FIGRA_OBJECTS", "COUNT=1", "[FIGRA_OBJECTS]", "COUNT", "[FIGRA_OBJECT_1",
                               "TYPE=1"}),
       0, 0},
      {"duplicate sections", Lines({"[FIGRA_OBJECTS]", "COUNT=1", "[FIGRA_OBJECT_1]", "TYPE=9",
                                    "[FIGRA_OBJECT_1]", "TYPE=1"}),
       1, 0},
      {"long line", Lines({"[FIGRA_OBJECTS]", "COUNT=1", "[FIGRA_OBJECT_1]", "TYPE=33", longName.c_str()}), 1, 0},
      {"negative type", Lines({"[FIGRA_OBJECTS]", "COUNT=1", "[FIGRA_OBJECT_1]", "TYPE=-5"}), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write("bad.fgr", c.bytes);
    // Errors stay switched off: TYPE=-5, for one, would otherwise open a dialog that nothing here
    // closes.
    ASSERT_TRUE(Read(path));
    EXPECT_EQ(loaded.GetSize(), c.loaded);
    EXPECT_EQ(sources.GetSize(), c.sources);
    EXPECT_LE(selections.GetSize(), kMaxTemplateSelections);
    EXPECT_EQ(TempFolder::Read(path), c.bytes) << "reading changed the file";
    // The reader appends, so without this the counts of one case would run into the next.
    ClearLists();
  }
  // A huge COUNT of missing sections lists a bounded number of TYPEs.
  const std::string shown = ReadShowingErrors(folder.Write("many.fgr", Lines({"[FIGRA_OBJECTS]", "COUNT=50000"})));
  // Written out in full, 50000 entries of "-1" with comma and line end would take about 250000
  // characters.
  EXPECT_LT(shown.size(), 1000u);
  // The last 13 characters are two entries of 5 characters and the three dots that mark the cut.
  EXPECT_EQ(shown.substr(shown.size() - 13), "-1,\r\n-1,\r\n...");
}

TEST_F(TemplateTest, MissingFilesAndEmptyPaths) {
  // An arbitrary value that must survive: lastWrite may change only when a file was really read.
  const FILETIME marker{0x1234, 0x5678};
  lastWrite = marker;
  EXPECT_FALSE(Read(""));
  EXPECT_TRUE(Read(folder.File("none.fgr")));
  EXPECT_EQ(loaded.GetSize() + sources.GetSize() + selections.GetSize(), 0);
  EXPECT_EQ(CompareFileTime(&lastWrite, &marker), 0);

  // A file another program holds without sharing it reads as missing.
  const std::string path = folder.Write("held.fgr", kTemplate);
  // Share mode 0 makes any further open fail until the handle is closed, also within this process.
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Read(path));
  CloseHandle(holder);
  EXPECT_EQ(loaded.GetSize() + sources.GetSize() + selections.GetSize(), 0);
  EXPECT_EQ(CompareFileTime(&lastWrite, &marker), 0);
}

// --- writing the sources back ------------------------------------------------

TEST_F(TemplateTest, SavingSourcesRewritesOnlyTheirSections) {
  // COUNT says 4 but there is no section 2; the reader still makes a second source, with nothing
  // in it.
  const std::string original = Lines({"; editor", "[FIGRA_SOURCES]", "COUNT=4",
                                      "[FIGRA_SOURCE_1]", "NAME=GPS", "SOURCE=DEVICE:Old", "X1_Offset=5",
                                      "[FIGRA_OBJECTS]", "COUNT=1",
                                      "[FIGRA_OBJECT_1]", "TYPE=1", "X1=FIGRA_SOURCE:GPS:Lon",
                                      "[FIGRA_SOURCE_3]", "NAME=three", "[FIGRA_SOURCE_4]", "NAME=four"});
  const std::string path = folder.Write("s.fgr", original);
  ASSERT_TRUE(Read(path));
  ASSERT_EQ(sources.GetSize(), 4);
  // Deletes elements 3 and 2 before SetSize drops their pointers, which would not free them.
  for (int i = 0; i < 2; ++i) delete sources[3 - i];
  sources.SetSize(2);
  sources[1]->SetName("Second");
  // With true the path is a device, written below as SOURCE=DEVICE:CAN2.
  sources[1]->SetSourcePath("CAN2", true);
  Host::FakeSignal lon("DEVICE:Old:Lon");
  // The signal is still found under DEVICE:Old, but its properties name CAN9. Once the object is
  // connected, the writer takes that name, so the first source is saved as DEVICE:CAN9.
  lon.properties[0x30018] = "CAN9";
  lon.properties[0x30021] = "CAN9";
  host->AddSignal(lon);
  controller.sources.Copy(sources);  // the loaded' references go through these
  CString errors;
  loaded[0]->ConnectSignals(errors);
  // The controller had the same pointers, not copies of the sources, so they are taken out again
  // and the fixture's list stays the one that deletes them.
  controller.sources.RemoveAll();
  ASSERT_TRUE(errors.IsEmpty()) << errors.GetString();

  SaveFigraSources(loaded, sources, path.c_str(), lastWrite);
  // Section 1 is updated where it stands and gains the COMMENT it lacked; the new section 2 goes
  // to the end. Sections 3 and 4 stay although COUNT falls to 2.
  EXPECT_EQ(TempFolder::Read(path),
            Lines({"; editor", "[FIGRA_SOURCES]", "COUNT=2",
                   "[FIGRA_SOURCE_1]", "NAME=GPS", "SOURCE=DEVICE:CAN9", "X1_Offset=5", "COMMENT=",
                   "[FIGRA_OBJECTS]", "COUNT=1",
                   "[FIGRA_OBJECT_1]", "TYPE=1", "X1=FIGRA_SOURCE:GPS:Lon",
                   "[FIGRA_SOURCE_3]", "NAME=three", "[FIGRA_SOURCE_4]", "NAME=four",
                   "[FIGRA_SOURCE_2]", "NAME=Second", "COMMENT=", "SOURCE=DEVICE:CAN2", ""}));
  VIniFile probe;
  FILETIME now{};
  ASSERT_TRUE(probe.GetFileWriteTime(path.c_str(), now));
  EXPECT_EQ(CompareFileTime(&now, &lastWrite), 0) << "its own write is no outside change";
}

TEST_F(TemplateTest, NewSourceSectionsFollowEverythingInNameOrder) {
  const std::string path = folder.Write("n.fgr", Lines({"[FIGRA_OBJECTS]", "COUNT=0"}));
  // Ten sources, because the order by name differs from the order by number only from 10 on.
  for (int i = 1; i <= 10; ++i) {
    auto* source = new VSource("C:\\base\\");
    source->SetName(CString(std::to_string(i).c_str()));
    sources.Add(source);
  }
  SaveFigraSources(loaded, sources, path.c_str(), lastWrite);
  VIniFile saved(path.c_str());
  CStringArray names;
  saved.GetSectionNames(names);
  std::vector<std::string> order;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) order.emplace_back(names[i]);
  // FIGRA_SOURCE_10 comes before FIGRA_SOURCE_2, as text. FIGRA_SOURCES comes last, as in a
  // comparison of lower-case letters: "_" (0x5F) is below "s" (0x73) but above "S" (0x53).
  EXPECT_EQ(order, (std::vector<std::string>{"", "FIGRA_OBJECTS", "FIGRA_SOURCE_1", "FIGRA_SOURCE_10",
                                             "FIGRA_SOURCE_2", "FIGRA_SOURCE_3", "FIGRA_SOURCE_4",
                                             "FIGRA_SOURCE_5", "FIGRA_SOURCE_6", "FIGRA_SOURCE_7",
                                             "FIGRA_SOURCE_8", "FIGRA_SOURCE_9", "FIGRA_SOURCES"}));
}

TEST_F(TemplateTest, AFileChangedElsewhereKeepsTheOldTimeAndALockedOneIsNotWritten) {
  const std::string original = Lines({"[FIGRA_OBJECTS]", "COUNT=1", "[FIGRA_OBJECT_1]", "TYPE=1"});
  const std::string path = folder.Write("c.fgr", original);
  sources.Add(new VSource("C:\\base\\"));
  // A few minutes after the start of 1601, where FILETIME begins, so it cannot match the new file.
  const FILETIME stale{1, 1};
  lastWrite = stale;
  // The differing time does not stop the write; it just keeps lastWrite from being brought up to
  // date.
  SaveFigraSources(loaded, sources, path.c_str(), lastWrite);
  EXPECT_EQ(CompareFileTime(&lastWrite, &stale), 0) << "the next comparison sees the change";
  EXPECT_NE(TempFolder::Read(path).find("[FIGRA_SOURCE_1]"), std::string::npos);

  // The editor holds the file for writing: the writer cannot read it and
  // must not replace it by the source sections alone.
  HANDLE editor = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  const std::string before = TempFolder::Read(path);
  // Makes the sections differ from the file, so that a write would show in the bytes.
  sources[0]->SetName("changed");
  SaveFigraSources(loaded, sources, path.c_str(), lastWrite);
  CloseHandle(editor);
  EXPECT_EQ(TempFolder::Read(path), before);
  EXPECT_NE(before.find("[FIGRA_OBJECT_1]"), std::string::npos);
}

// --- selection texts -----------------------------------------------------------

TEST_F(TemplateTest, SelectionTextsMarkObjectsByNumber) {
  for (int i = 1; i <= 5; ++i) loaded.Add(CreateFigraObject(1, control, &controller, i, "k"));
  // A missing start reaches down to the first object ("-2" marks 1 and 2). A missing or smaller
  // end leaves the start alone ("5-" marks 5, "4-2" marks 4), and a second dash is ignored. A
  // number too large to scan marks nothing by itself, but as an end it takes in the rest: from 2
  // on, objects 2 to 5.
  const struct {
    const char* text;
    bool allWhenEmpty;
    const char* marked;  // one character per object
  } cases[] = {
      {"1,3-5", false, "10111"}, {"2;4", false, "01010"}, {"-2", false, "11000"},
      {"4-2", false, "00010"},   {"0,6,7-9", false, "00000"}, {"a1b", false, "10000"},
      {"", true, "11111"},       {"", false, "00000"},     {"99999999999999999999", false, "00000"},
      {"2-99999999999999999999", false, "01111"}, {"3--5", false, "00111"}, {"5-", false, "00001"},
  };
  for (const auto& c : cases) {
    for (INT_PTR i = 0; i < loaded.GetSize(); ++i) loaded[i]->SetSelected(false);
    MarkObjectsByNumberList(loaded, c.text, c.allWhenEmpty);
    std::string marked;
    for (INT_PTR i = 0; i < loaded.GetSize(); ++i) marked += loaded[i]->IsSelected() ? '1' : '0';
    EXPECT_EQ(marked, c.marked) << "'" << c.text << "'";
  }
  // Marks are only set.
  loaded[0]->SetSelected(true);
  MarkObjectsByNumberList(loaded, "2", false);
  EXPECT_TRUE(loaded[0]->IsSelected());
  VFigraObjectArray none;
  // Nothing to compare: with no objects the call just has to return.
  MarkObjectsByNumberList(none, "1-3", true);
}

TEST(ObjectSelection, LoadSaveAndProperties) {
  VIniFile ini;
  ini.SetString("S", "NAME", "Rear");
  ini.SetString("S", "SELECTION", "3-4");
  VObjectSelection selection;
  selection.Load(&ini, "S");
  // A null file must leave the values of the first Load, which the next two checks look for.
  selection.Load(nullptr, "S");
  EXPECT_EQ(selection.GetName(), "Rear");
  EXPECT_EQ(selection.GetSelection(), "3-4");
  VIniFile out;
  selection.Save(&out, "T");
  EXPECT_EQ(out.GetString("T", "SELECTION", ""), "3-4");
  CStringArray keys, values;
  selection.GetProperties(keys, values);
  ASSERT_EQ(keys.GetSize(), 2);
  // Keys and values run in parallel, the name first and the selection second.
  EXPECT_EQ(keys[1], "Selection");
  EXPECT_EQ(values[0], "Rear");
}

}  // namespace
