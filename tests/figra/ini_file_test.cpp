// VIniFile: byte-for-byte round trips (comments, tails, duplicates, long
// lines, double-byte text, garbage), the typed getters, where setters put
// new keys and sections, lookups with duplicates and after renames and
// deletes, locale independence, and files that cannot be read or written.
#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <string>
#include <vector>

#include "figra/IniFile.h"
#include "figra_fixture.h"

namespace {

using FigraTest::Lines;
using FigraTest::TempFolder;

// What writing a loaded file gives: CR LF after every line (a lone LF
// becomes CR LF, a last line without one gets one).
std::string Normalized(const std::string& bytes) {
  std::string out;
  size_t start = 0;
  // A file that ends in LF leaves start equal to the size and adds no extra line. For "a\r\nb" the
  // first pass writes "a" and the second finds no LF and takes "b" up to the end, giving
  // "a\r\nb\r\n".
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t lineEnd = end;
    // Only one CR directly before an LF belongs to the line ending. A CR at the end of an
    // unterminated last line is kept, so "x\r" becomes "x\r\r\n". The lineEnd > start test keeps a
    // blank line from looking at a byte before its own start.
    if (end < bytes.size() && lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
    out.append(bytes, start, lineEnd - start);
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

class IniFileTest : public testing::Test {
 protected:
  // Loads bytes from a file and saves them to another: the saved bytes.
  std::string RoundTrip(const std::string& bytes, UINT codePage = CP_ACP) {
    VIniFile ini(folder.Write("in.ini", bytes).c_str(), codePage);
    EXPECT_TRUE(ini.Save(folder.File("out.ini").c_str()));
    return TempFolder::Read(folder.File("out.ini"));
  }
  // A successful save clears the modified flag, so a test that wants to see the flag set must
  // check it before calling this.
  std::string Saved(VIniFile& ini) {
    EXPECT_TRUE(ini.Save(folder.File("saved.ini").c_str()));
    return TempFolder::Read(folder.File("saved.ini"));
  }
  TempFolder folder;
};

TEST_F(IniFileTest, RoundTripKeepsEveryLineAsItWas) {
  const std::string longLine(2000, 'x');
  const std::string hugeValue = "Huge=" + std::string(100000, 'v');
  const std::string file = Lines({"; leading comment", "", "free text before any header",
                                  "[Name]  ; remark", "Key = value", "A\t=1", "; A=1", "A=1;note",
                                  "  [NotAHeader]", "Dup=1", "Dup=2", "", "[abc", "Loose=1",
                                  "[ A ]", "=x", " =y", "[]x", "[Name]", "Second=copy",
                                  longLine.c_str(), hugeValue.c_str(), "", ""});
  EXPECT_EQ(RoundTrip(file), file);
}

TEST_F(IniFileTest, HeadersKeysAndValuesAreSplitAsTheDialectSays) {
  const std::string file = Lines({"top=1", "[Name]  ; remark", "Key = value", "A\t=1", "; A=1",
                                  "B=1;note", "  [A]", "[ A ]", "s=1", "[abc", "t=2"});
  VIniFile ini(folder.Write("a.ini", file).c_str());
  CStringArray names;
  // The four are the unnamed section for lines ahead of the first header, "Name", " A " with its
  // blanks, and the unclosed "[abc".
  EXPECT_EQ(ini.GetSectionNames(names), 4);
  ASSERT_EQ(names.GetSize(), 4);
  EXPECT_EQ(names[0], "");
  EXPECT_EQ(names[1], "Name");
  EXPECT_EQ(names[2], " A ");
  EXPECT_EQ(names[3], "") << "a header without ']' has no name";
  EXPECT_EQ(ini.GetString("", "top", "-"), "1");
  // Lookup ignores letter case. The blank before "=" is dropped from the key, while the blank
  // after it stays in the value.
  EXPECT_EQ(ini.GetString("name", "KEY", "-"), " value");
  EXPECT_EQ(ini.GetString("Name", "A", "-"), "-") << "a tab before '=' makes a line without key";
  EXPECT_EQ(ini.GetString("Name", "B", "-"), "1;note");
  EXPECT_EQ(ini.GetInt("Name", "B", 0), 1);
  EXPECT_FALSE(ini.HasSection("A")) << "'  [A]' is no header";
  EXPECT_EQ(ini.GetString(" a ", "s", "-"), "1");
  CStringArray keys;
  // Only Key and B count: the tab line and the comment line have no key. The negative results tell
  // a missing section (-1) from a missing array (-2).
  EXPECT_EQ(ini.GetKeyNames("Name", &keys), 2);
  EXPECT_EQ(ini.GetKeyNames("Missing", &keys), -1);
  EXPECT_EQ(ini.GetKeyNames("Name", nullptr), -2);
}

TEST_F(IniFileTest, TypedGettersScanAsTheDialectSays) {
  struct Case {
    const char* value;
    int32_t asInt;
    uint32_t asNumber;
    double asDouble;
    uint32_t asULong;
  };
  // Defaults: int 99, number 99, double -9, ulong 77.
  const std::string spaces62(62, ' ');
  // 62 blanks and "7" make 63 characters, which with the terminator fill the 64 bytes. The double
  // getter is not cut this way and reads 78.
  const std::string cut = spaces62 + "78";  // the 64-byte buffer keeps "7" only
  // The getters differ on purpose in these rows. GetNumber reads "0x1F" and "x1F" as 31, while
  // GetInt stops at the "x" and gives 0 or the default. For "-1" GetNumber falls back to its
  // default, but GetULong wraps to 4294967295. Too large a value is held at the type's maximum:
  // 99999999999 gives 2147483647 as an int. Text without a leading number gives the default.
  const Case cases[] = {
      {" 12", 12, 12, 12.0, 12},
      {"12abc", 12, 12, 12.0, 12},
      {"17;note", 17, 17, 17.0, 17},
      {"0x1F", 0, 31, 0.0, 0},
      {"x1F", 99, 31, -9.0, 77},
      {"-1", -1, 99, -1.0, 4294967295u},
      {"0x", 0, 99, 0.0, 0},
      {"5x", 5, 99, 5.0, 5},
      {"abc", 99, 99, -9.0, 77},
      {"", 99, 99, -9.0, 77},
      {"2.5", 2, 2, 2.5, 2},
      {"7", 7, 7, 7.0, 7},
      {"1e-05", 1, 1, 1e-05, 1},
      {"1.5e-05", 1, 1, 1.5e-05, 1},
      {"99999999999", 2147483647, 4294967295u, 99999999999.0, 4294967295u},
      {cut.c_str(), 7, 7, 78.0, 7},
  };
  std::string file = "[S]\r\n";
  // The key carries the row's index, so k0 is the first row. The checks after the loop name k1 and
  // k14 directly and must be adjusted if rows are inserted before them.
  for (size_t i = 0; i < std::size(cases); ++i) file += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  VIniFile ini(folder.Write("g.ini", file).c_str());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    SCOPED_TRACE(std::string("value '") + cases[i].value + "'");
    EXPECT_EQ(ini.GetInt("S", key.c_str(), 99), cases[i].asInt);
    EXPECT_EQ(ini.GetNumber("S", key.c_str(), 99), cases[i].asNumber);
    EXPECT_DOUBLE_EQ(ini.GetDouble("S", key.c_str(), -9.0), cases[i].asDouble);
    EXPECT_EQ(ini.GetULong("S", key.c_str(), 77), cases[i].asULong);
  }
  // Row 14 holds 99999999999, which overflows 32 bits but fits in 64, so here it comes back whole.
  EXPECT_EQ(ini.GetInt64("S", "k14", 0), 99999999999LL);
  EXPECT_EQ(ini.GetInt("S", "missing", -5), -5);
  EXPECT_EQ(ini.GetString("Missing", "k0", "dflt"), "dflt");

  char buffer[4];
  // Four bytes hold three characters of "12abc" and the terminator, and the result counts the
  // characters without the terminator.
  EXPECT_EQ(ini.GetString("S", "k1", "", buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "12a");
  EXPECT_EQ(ini.GetString("S", "k1", "", nullptr, 4), 0);
  EXPECT_EQ(ini.GetString("S", "k1", "", buffer, 0), 0);
}

TEST_F(IniFileTest, NumbersDoNotFollowTheProcessLocale) {
  VIniFile ini;
  // The returned pointer refers to storage that later setlocale calls may change, so the name is
  // copied into a string before switching.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // German writes a decimal comma, so locale-bound formatting would store "2,5". The assertion
  // stops the test where the locale is absent, since it would otherwise prove nothing.
  ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
  ini.SetDouble("S", "half", 2.5);
  ini.SetDouble("S", "small", 1e-5);
  ini.SetDouble("S", "third", 1.0 / 3.0);
  const double half = ini.GetDouble("S", "half", 0.0);
  // The locale is process-wide, so it is restored before the expectations run. Half was written
  // and read under German; small was written under German and is read after the switch back.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(ini.GetString("S", "half", ""), "2.5");
  EXPECT_EQ(ini.GetString("S", "small", ""), "1e-05");
  EXPECT_EQ(ini.GetString("S", "third", ""), "0.33333333333");
  EXPECT_DOUBLE_EQ(half, 2.5);
  EXPECT_DOUBLE_EQ(ini.GetDouble("S", "small", 0.0), 1e-5) << "what SetDouble writes reads back";
}

TEST_F(IniFileTest, SettersPlaceNewKeysAndSectionsAndKeepTheRest) {
  const std::string file = Lines({"[Main]", "a=1", "", "", "[Other]", "b=2"});
  VIniFile ini(folder.Write("s.ini", file).c_str());
  EXPECT_FALSE(ini.IsModified());
  ini.SetString("Main", "a", "1");
  EXPECT_FALSE(ini.IsModified()) << "the same value changes nothing";
  ini.SetString("MAIN", "new", "x");
  EXPECT_TRUE(ini.IsModified());
  ini.SetInt("B", "k", -3);
  ini.SetString("a", "k", "v");
  ini.SetString("Other", "b", "20");
  // The new key goes directly after a=1, ahead of the blank lines that close [Main]. The new
  // sections follow the existing ones in name order, a before B although B was set first, and each
  // ends with a blank line.
  EXPECT_EQ(Saved(ini), Lines({"[Main]", "a=1", "new=x", "", "", "[Other]", "b=20", "[a]", "k=v", "",
                               "[B]", "k=-3", ""}));
  EXPECT_FALSE(ini.IsModified());

  // Created in a file that had no sections: sorted by name, "_" before letters.
  VIniFile fresh;
  // Names compare as text, so "_10" comes before "_2". In ASCII "_" lies after "S" but before "s",
  // so sorting by upper-case letters would move FIGRA_SOURCES to the front.
  for (const char* section : {"FIGRA_SOURCES", "FIGRA_SOURCE_2", "FIGRA_SOURCE_10", "FIGRA_SOURCE_1"}) {
    fresh.SetString(section, "NAME", "n");
  }
  EXPECT_EQ(Saved(fresh), Lines({"[FIGRA_SOURCE_1]", "NAME=n", "", "[FIGRA_SOURCE_10]", "NAME=n", "",
                                 "[FIGRA_SOURCE_2]", "NAME=n", "", "[FIGRA_SOURCES]", "NAME=n", ""}));
}

TEST_F(IniFileTest, SectionAndKeyOperations) {
  const std::string file = Lines({"[A]", "k=1", "k=2", "k=3", "[B]", "x=Low", "[C]", "y=1"});
  VIniFile ini(folder.Write("o.ini", file).c_str());
  // Duplicate keys: each lookup goes on after the previous hit, wrapping.
  EXPECT_EQ(ini.GetString("A", "k", ""), "1");
  EXPECT_EQ(ini.GetString("A", "k", ""), "2");
  EXPECT_EQ(ini.GetString("A", "k", ""), "3");
  EXPECT_EQ(ini.GetString("A", "k", ""), "1");

  // True means that the key was found, not that something was stored; the value is still "Low"
  // further down. Unlike SetString, a missing key or section is not created.
  EXPECT_TRUE(ini.ChangeValue("B", "x", "LOW"));
  EXPECT_FALSE(ini.IsModified()) << "a change of letter case only is not stored";
  EXPECT_FALSE(ini.ChangeValue("B", "missing", "1"));
  EXPECT_FALSE(ini.ChangeValue("Missing", "x", "1"));

  // The new name sorts after C while the section keeps its place in the file. The lookups that
  // follow check that its neighbours can still be found and that its keys moved with it.
  EXPECT_TRUE(ini.RenameSection("B", "Z"));
  EXPECT_TRUE(ini.HasSection("A"));
  EXPECT_TRUE(ini.HasSection("C"));
  EXPECT_TRUE(ini.HasKey("z", "X"));
  EXPECT_FALSE(ini.HasSection("B"));
  EXPECT_FALSE(ini.RenameSection("B", "Y"));

  EXPECT_TRUE(ini.DeleteKey("A", "k"));
  EXPECT_EQ(ini.GetString("A", "k", ""), "2") << "only the first line with the key goes";
  EXPECT_TRUE(ini.DeleteSection("c"));  // the most recently found one
  EXPECT_FALSE(ini.HasSection("C"));
  EXPECT_EQ(ini.GetString("Z", "x", ""), "Low");
  EXPECT_FALSE(ini.DeleteSection("C"));
  EXPECT_EQ(Saved(ini), Lines({"[A]", "k=2", "k=3", "[Z]", "x=Low"}));
}

TEST_F(IniFileTest, DuplicateSectionsAreAllKeptAndOneIsFound) {
  const std::string file = Lines({"[S]", "a=1", "[T]", "t=1", "[s]", "a=2"});
  VIniFile ini(folder.Write("d.ini", file).c_str());
  EXPECT_EQ(ini.GetString("S", "a", ""), "1");
  // Three headers plus the unnamed leading section, which is counted even though the file starts
  // with a header. [S] and [s] differ only in case and so are duplicates.
  EXPECT_EQ(ini.GetSectionCount(), 4);
  EXPECT_EQ(Saved(ini), file);
}

TEST_F(IniFileTest, DoubleByteTextIsScannedByCharacter) {
  // 0x83 0x5D and 0x95 0x5C are characters of code page 932 whose second
  // byte is "]" or "\"; 0x83 0x41 and 0x83 0x61 differ only in a second
  // byte that is an ASCII letter.
  const std::string file = "[\x83\x5D]tail\r\nkey\x95\x5C=\x95\x5C;v\r\n[\x83\x41]\r\nk=1\r\n";
  VIniFile ini(folder.Write("ja.ini", file).c_str(), 932);
  CStringArray names;
  ini.GetSectionNames(names);
  ASSERT_EQ(names.GetSize(), 3);
  EXPECT_EQ(names[1], "\x83\x5D");
  EXPECT_EQ(ini.GetString("\x83\x5D", "key\x95\x5C", "-"), "\x95\x5C;v");
  EXPECT_TRUE(ini.HasSection("\x83\x41"));
  EXPECT_FALSE(ini.HasSection("\x83\x61")) << "second bytes are not case-folded";
  EXPECT_EQ(RoundTrip(file, 932), file);

  // The same bytes in a single-byte code page: the header ends at the
  // first "]" and 0x41/0x61 are letters.
  VIniFile western(folder.Write("we.ini", file).c_str(), 1252);
  CStringArray westernNames;
  western.GetSectionNames(westernNames);
  ASSERT_EQ(westernNames.GetSize(), 3);
  EXPECT_EQ(westernNames[1], "\x83");
  EXPECT_TRUE(western.HasSection("\x83\x61"));

  char buffer[3];
  // The buffer has room for one double-byte character and the terminator, so ";v" is dropped. The
  // result counts bytes, not characters.
  EXPECT_EQ(ini.GetString("\x83\x5D", "key\x95\x5C", "", buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "\x95\x5C");
  char small[2];
  EXPECT_EQ(ini.GetString("\x83\x5D", "key\x95\x5C", "", small, sizeof small), 0)
      << "a character that does not fit is left out whole";
}

TEST_F(IniFileTest, BadInputLoadsWithoutHarmAndReadingChangesNoFile) {
  std::string garbage;
  // As 37 is odd, the low byte runs through all 256 values before it repeats. The 4096 bytes are
  // thus sixteen identical passes, including NUL, CR and LF, and are the same in every run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xFF);
  // The row with null bytes passes its length, 14, because a string built from the bare literal
  // would end at the first NUL.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", "[FIGRA_OBJECTS]\r\nCOUNT=3\r\n[FIGRA_OBJ"},
      {"lone line feeds", "[A]\nk=1\n\nx\n"},
      {"garbage", garbage},
      {"missing = and ]", Lines({"[open", "no equals here", "[", "]", "=", "==="})},
      {"long line", std::string(100000, 'k') + "=" + std::string(1000, 'v')},
      {"null bytes", std::string("[A\0B]\r\nk=v\0w\r\n", 14)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write("bad.ini", c.bytes);
    FILETIME before{};
    VIniFile probe;
    ASSERT_TRUE(probe.GetFileWriteTime(path.c_str(), before));
    VIniFile ini(path.c_str());
    ini.GetInt("FIGRA_OBJECTS", "COUNT", 0);
    ini.GetString("A", "k", "");
    CStringArray names;
    ini.GetSectionNames(names);
    EXPECT_EQ(TempFolder::Read(path), c.bytes) << "reading changed the file";
    FILETIME after{};
    ASSERT_TRUE(probe.GetFileWriteTime(path.c_str(), after));
    // Equal bytes would not reveal a file that was rewritten with the same content, but a changed
    // write time would.
    EXPECT_EQ(CompareFileTime(&before, &after), 0);
    ASSERT_TRUE(ini.Save(folder.File("bad_out.ini").c_str()));
    // Some rows have lone LFs or an unterminated last line, so the output is compared with the
    // normalized bytes. The truncated row, for example, gains a CR LF after "[FIGRA_OBJ".
    EXPECT_EQ(TempFolder::Read(folder.File("bad_out.ini")), Normalized(c.bytes));
  }
}

TEST_F(IniFileTest, MissingAndLockedFilesGiveAnEmptyObject) {
  VIniFile none(folder.File("none.ini").c_str());
  EXPECT_EQ(none.GetSectionCount(), 0);
  // A missing file is an ordinary empty start that can be filled and saved, while the locked file
  // below is reported as unreadable.
  EXPECT_FALSE(none.IsUnreadable());
  none.SetString("S", "k", "v");
  EXPECT_EQ(Saved(none), Lines({"[S]", "k=v", ""}));

  VIniFile emptyPath("");
  EXPECT_EQ(emptyPath.GetSectionCount(), 0);

  const std::string path = folder.Write("locked.ini", Lines({"[S]", "k=v"}));
  // A share mode of 0 refuses every other open until the handle is closed, so the constructor
  // below cannot read the file.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  VIniFile locked(path.c_str());
  EXPECT_EQ(locked.GetSectionCount(), 0);
  EXPECT_TRUE(locked.IsUnreadable());
  CloseHandle(lock);
}

TEST_F(IniFileTest, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  const std::string original = Lines({"[S]", "k=old"});
  const std::string path = folder.Write("keep.ini", original);
  VIniFile ini(path.c_str());
  ini.SetString("S", "k", "new");

  // Other readers are allowed here, but writing, deleting and replacing are not, so the failure
  // comes from the save itself.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ini.Save(nullptr)) << "a file held open cannot be replaced";
  CloseHandle(lock);
  EXPECT_EQ(TempFolder::Read(path), original);
  EXPECT_TRUE(ini.IsModified());

  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(ini.Save(path.c_str()));
  // The attribute has to go again, or the last save of this test would fail as well.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(TempFolder::Read(path), original);

  EXPECT_FALSE(ini.Save(folder.File("no such folder\\x.ini").c_str()));
  // Save takes over the path it was given even when it fails, so the final save has to name the
  // original file again.
  EXPECT_EQ(ini.GetFileName(), folder.File("no such folder\\x.ini").c_str());
  EXPECT_TRUE(ini.IsModified());

  // The failed attempts left the new value in memory, so it can still be written once the path is
  // usable.
  EXPECT_TRUE(ini.Save(path.c_str()));
  EXPECT_EQ(TempFolder::Read(path), Lines({"[S]", "k=new"}));
  // No temporary files are left beside it.
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder.Path() + "*.tmp").c_str(), &data);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

}  // namespace
