// VProfileReader against the system's profile functions: every lookup of a
// hand-written file with the awkward lines people and editors produce must
// answer what GetPrivateProfileString and GetPrivateProfileInt answer, for
// ANSI files and files with a byte-order mark; and the numbered keys a
// section really holds, and what a walk over one section hands over.
#include "util/ProfileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace {

struct Lookup {
  const char* section;
  const char* key;
};

// Compares the reader with the system for every lookup of the file.
void ExpectSameAsSystem(const std::string& file, const std::vector<Lookup>& lookups) {
  const VProfileReader reader(file.c_str());
  ASSERT_TRUE(reader.IsLoaded());
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(testing::Message() << "[" << l.section << "] " << l.key);
    char system[4096] = {};
    GetPrivateProfileStringA(l.section, l.key, "<default>", system, sizeof system, file.c_str());
    EXPECT_STREQ(reader.ReadString(l.section, l.key, "<default>"), system);
    EXPECT_EQ(reader.HasKey(l.section, l.key), std::string(system) != "<default>");
    EXPECT_EQ(reader.ReadInt(l.section, l.key, 12345),
              static_cast<int>(GetPrivateProfileIntA(l.section, l.key, 12345, file.c_str())));
  }
}

// The awkward lines people and editors produce.
const char kAwkwardFile[] =
    "top=before any section\r\n"
    "[S]\r\n"
    "plain=abc\r\n"
    "  spaced  =   value with spaces   \r\n"
    "quoted=\"in quotes\"\r\n"
    "single='single'\r\n"
    "lonequote=\"\r\n"
    "halfquoted=\"abc\r\n"
    "innerquotes=\"a\"b\"\r\n"
    "mixedquotes=\"a'\r\n"
    "empty=\r\n"
    "noequals\r\n"
    "=no name\r\n"
    "Mixed_Case=mc\r\n"
    "\xC4pfel=outside ASCII\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "hex=0x1F\r\n"
    "hexupper=0X1F\r\n"
    "oct=0o17\r\n"
    "bin=0b101\r\n"
    "neg=-42\r\n"
    "plus=+7\r\n"
    "lead=12abc\r\n"
    "alpha=abc\r\n"
    "big=4294967297\r\n"
    "long=000000000000000000000000000000123\r\n"
    "negbig=-2147483649\r\n"
    "quotednum=\"15\"\r\n"
    "quotedspace=\" 16\"\r\n"
    "tab=\t9\r\n"
    "; x=commented\r\n"
    "[s]\r\n"
    "dup=in the second S\r\n"
    "other=only in the second S\r\n"
    "[ Spaced ]\r\n"
    "k=v\r\n"
    "[T] trailing text\r\n"
    "k=t\r\n"
    "[Broken\r\n"
    "k2=after a broken header\r\n"
    "[Unclosed\r\n"
    "closing]=the bracket of the line after\r\n"
    "[]x]\r\n"
    "emptyname=the last bracket counts\r\n"
    "[U]\n"
    "k=lf only\n"
    "k3=3\n";

TEST(ProfileReader, AnswersAsTheSystemDoes) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write("a.ini", kAwkwardFile));
  const char* keysOfS[] = {"plain", "spaced", "quoted", "single", "lonequote", "halfquoted",
                           "innerquotes", "mixedquotes", "empty", "noequals", "mixed_case",
                           "MIXED_CASE", "dup", "hex", "hexupper", "oct", "bin", "neg", "plus",
                           "lead", "alpha", "big", "long", "negbig", "quotednum", "quotedspace",
                           "tab", "x", "; x", "missing", "other", "", "\xC4pfel", "\xC4PFEL", "apfel"};
  std::vector<Lookup> lookups;
  for (const char* key : keysOfS) lookups.push_back({"S", key});
  for (const Lookup l : {Lookup{"s", "plain"}, Lookup{" Spaced ", "k"}, Lookup{"Spaced", "k"},
                         Lookup{"T", "k"}, Lookup{"T", "k2"}, Lookup{"T", "[Broken"},
                         Lookup{"T", "closing]"}, Lookup{"Unclosed", "closing]"},
                         Lookup{"]x", "emptyname"}, Lookup{"", "emptyname"},
                         Lookup{"U", "k"}, Lookup{"U", "k3"}, Lookup{"Missing", "k"}})
    lookups.push_back(l);
  ExpectSameAsSystem(folder.File("a.ini"), lookups);

  // Line ends of a single CR.
  ASSERT_TRUE(folder.Write("cr.ini", "[R]\ra=1\rb=2\r[Q]\rc=3\r"));
  ExpectSameAsSystem(folder.File("cr.ini"), {{"R", "a"}, {"R", "b"}, {"Q", "c"}});
}

TEST(ProfileReader, FilesWithAByteOrderMarkAndMissingFiles) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  // "[S]\r\nname=M\u00fcller\r\nn=5\r\n" in UTF-16 (both byte orders) and UTF-8.
  const std::wstring text = L"[S]\r\nname=M\u00fcller\r\nn=5\r\n";
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (wchar_t c : text) {
    little += static_cast<char>(c & 0xFF);
    little += static_cast<char>(c >> 8);
    big += static_cast<char>(c >> 8);
    big += static_cast<char>(c & 0xFF);
  }
  ASSERT_TRUE(folder.Write("le.ini", little));
  ASSERT_TRUE(folder.Write("be.ini", big));
  ASSERT_TRUE(folder.Write("utf8.ini", "\xEF\xBB\xBF[S]\r\nname=M\xC3\xBCller\r\nn=5\r\n"));
  for (const char* name : {"le.ini", "be.ini", "utf8.ini"}) {
    SCOPED_TRACE(name);
    ExpectSameAsSystem(folder.File(name), {{"S", "name"}, {"S", "n"}});
    EXPECT_STREQ(VProfileReader(folder.File(name).c_str()).ReadString("S", "name", ""), "M\xFCller");
  }

  const VProfileReader missing(folder.File("none.ini").c_str());
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.ReadInt("S", "n", 7), 7);
  EXPECT_STREQ(missing.ReadString("S", "n", "d"), "d");
  EXPECT_FALSE(VProfileReader(nullptr).IsLoaded());
}

// A walk over one section hands over what the lookups find there: each
// name's first line in file order (a line without "=" still hides later
// ones), from the first section of the name only.
TEST(ProfileReader, AWalkOverASectionFindsWhatTheLookupsFind) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write("a.ini", kAwkwardFile));
  const VProfileReader reader(folder.File("a.ini").c_str());
  for (const char* section : {"S", "s", " Spaced ", "T", "Unclosed", "]x", "", "U", "Missing"}) {
    SCOPED_TRACE(section);
    std::string text;
    ASSERT_TRUE(VProfileReader::ReadProfileText(folder.File("a.ini").c_str(), text));
    std::vector<std::pair<std::string, std::string>> walked;
    std::vector<std::string> seen;
    VProfileReader::WalkSection(text, section, [&](const VProfileReader::KeyLine& line) {
      std::string name(line.name, line.nameLength);
      for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
      seen.push_back(name);
      if (line.value) walked.emplace_back(std::string(line.name, line.nameLength), line.value);
    });
    std::vector<std::pair<std::string, std::string>> looked;
    for (const auto& [name, value] : reader.ReadSection(section))
      looked.emplace_back(name.GetString(), value.GetString());
    EXPECT_EQ(walked, looked);
  }
  std::string text;
  EXPECT_FALSE(VProfileReader::ReadProfileText(folder.File("none.ini").c_str(), text));
}

// Only keys that "%d" could have written count, each number once, below the
// limit, ascending; a count in the file plays no part.
TEST(ProfileReader, EntryNumbersAreTheNumberedKeysPresent) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write("n.ini",
                           "[L]\r\nCount=2147483647\r\nx_10=1\r\nx_2=1\r\nX_5=1\r\nx_2=again\r\n"
                           "x_0=1\r\nx_01=1\r\nx_=1\r\nx_-1=1\r\nx_3a=1\r\nx_99999999999=1\r\n"
                           "y_7=1\r\ntext_0_1=a\r\n[M]\r\nx_4=1\r\n"));
  const VProfileReader reader(folder.File("n.ini").c_str());
  EXPECT_EQ(reader.EntryNumbers("L", "x", 100), (std::vector<int>{0, 2, 5, 10}));
  EXPECT_EQ(reader.EntryNumbers("l", "X", 5), (std::vector<int>{0, 2}));
  EXPECT_EQ(reader.EntryNumbers("L", "text_0", 100), (std::vector<int>{1}));
  EXPECT_TRUE(reader.EntryNumbers("L", "z", 100).empty());
  EXPECT_TRUE(reader.EntryNumbers("None", "x", 100).empty());
}

}  // namespace
