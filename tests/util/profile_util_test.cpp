// Tests of the INI profile functions against real files in a temporary
// folder, written and read through the system's profile functions.
#include "util/ProfileUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "TempFolder.h"

namespace {

// Values are written to an INI file in a temporary folder and read back, partly through the
// matching read function and partly as raw bytes, so that both the round trip and the stored form
// are fixed. A text of several lines is kept as numbered keys plus a count, and the count steers
// the reading. The parsing and quoting behind this are also tested alone, on plain strings. Each
// fixture test gets a new folder and file name, and the file itself doesn't exist until a test
// writes it.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.ok());
    m_file = m_folder.File("test.ini");
  }
  const char* File() const { return m_file.c_str(); }

  TempFolder m_folder;
  std::string m_file;
};

TEST_F(ProfileTest, StringListRoundTrips) {
  struct Case {
    const char* text;
    const char* readBack;
    // The lines stored under L_Count. An empty text is one empty line, and a closing line end adds
    // an empty last line, so "a\r\n" counts 2.
    int count;
  };
  const std::string longLine(1000, 'L');
  const std::string longQuotes(300, '"');
  // CR, LF and either order of the two together each end one line, and reading joins the lines
  // with CR LF. So "a\n\rb" is two lines, but "a\r\rb" is three with an empty one between. Leading
  // blanks, commas and semicolons must survive, which the quoted form sees to.
  const Case cases[] = {
      {"a\r\nb", "a\r\nb", 2},
      {"\"", "\"", 1},
      {"say \"hi\" \"\"twice\"\"", "say \"hi\" \"\"twice\"\"", 1},
      {"  leading spaces", "  leading spaces", 1},
      {",comma\r\n;semicolon\r\n\ttab", ",comma\r\n;semicolon\r\n\ttab", 3},
      {"", "", 1},
      {"a\r\n", "a\r\n", 2},
      {"a\nb\rc", "a\r\nb\r\nc", 3},
      {"a\n\rb", "a\r\nb", 2},
      {"a\r\rb", "a\r\n\r\nb", 3},
      {"trailing  ", "trailing  ", 1},
      {longLine.c_str(), longLine.c_str(), 1},      // longer than 260: comes back whole
      {longQuotes.c_str(), longQuotes.c_str(), 1},  // stored form of 602 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "text: " << std::string(c.text).substr(0, 40));
    // The rows share one key name, so numbered lines of a longer earlier text remain in the file
    // and the count must keep them out.
    ASSERT_TRUE(IniWriteStringList(File(), "S", "L", c.text));
    EXPECT_EQ(IniReadInt(File(), "S", "L_Count", -1), c.count);
    // The old content must be replaced and not added to; the text is returned as well as stored in
    // the argument.
    CString back = "stale";
    EXPECT_EQ(IniReadStringList(back, File(), "S", "L"), c.readBack);
    EXPECT_EQ(back, c.readBack);
  }
}

TEST_F(ProfileTest, StoredFormIsQuotedWithDoubledQuotes) {
  ASSERT_TRUE(IniWriteStringList(File(), "S", "L", "a\r\nb"));
  ASSERT_TRUE(IniWriteStringList(File(), "S", "Q", "\""));
  const std::string stored = m_folder.Read("test.ini");
  EXPECT_NE(stored.find("L_1=\"a\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("L_2=\"b\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("L_Count=2"), std::string::npos) << stored;
  // A single quote mark is stored as four: the opening one, the mark doubled, and the closing one.
  EXPECT_NE(stored.find("Q_1=\"\"\"\""), std::string::npos) << stored;
}

TEST_F(ProfileTest, StringListCountDecides) {
  ASSERT_TRUE(IniWriteStringList(File(), "S", "L", "one\r\ntwo\r\nthree"));
  ASSERT_TRUE(IniWriteStringList(File(), "S", "L", "new"));
  // The old L_2 and L_3 stay in the file, but only one line is read.
  EXPECT_EQ(IniReadInt(File(), "S", "L_Count", -1), 1);
  char old[16] = {};
  IniReadString(File(), "S", "L_3", old, sizeof old, "gone");
  EXPECT_STREQ(old, "three");
  CString text;
  EXPECT_EQ(IniReadStringList(text, File(), "S", "L"), "new");

  // A list without a count, a file that doesn't exist, and a count of zero or below all give an
  // empty text and not the old one.
  CString none = "stale";
  EXPECT_EQ(IniReadStringList(none, File(), "S", "Missing"), "");
  EXPECT_EQ(IniReadStringList(none, m_folder.File("nofile.ini").c_str(), "S", "L"), "");
  ASSERT_TRUE(IniWriteInt(File(), "S", "Z_Count", 0));
  EXPECT_EQ(IniReadStringList(none, File(), "S", "Z"), "");
  ASSERT_TRUE(IniWriteInt(File(), "S", "Z_Count", -4));
  EXPECT_EQ(IniReadStringList(none, File(), "S", "Z"), "");
}

TEST_F(ProfileTest, StringListFromHandWrittenFile) {
  // Keys in another case, blanks around "=", a missing line, an unquoted and
  // an unclosed value, and a second section with the same key names.
  ASSERT_TRUE(m_folder.Write("test.ini",
                             "[other]\r\nl_count=1\r\nl_1=\"wrong\"\r\n"
                             "[S]\r\nl_count = 4\r\nL_1 = \"first\" ignored\r\n"
                             "L_3=plain; text\r\nL_4=\"open\r\n"));
  CString text;
  // The section is found in any case, text after the closing quote is dropped, and the missing L_2
  // becomes an empty line. A semicolon inside a value starts no comment, and an unclosed quote
  // runs to the end of its line.
  EXPECT_EQ(IniReadStringList(text, File(), "s", "L"), "first\r\n\r\nplain; text\r\nopen");
}

// A damaged count reads no more lines than the file holds.
TEST_F(ProfileTest, DamagedCountIsBoundedByTheLinesPresent) {
  ASSERT_TRUE(m_folder.Write("test.ini", "[S]\r\nL_Count=2000000000\r\nL_1=\"x\"\r\nL_3=z\r\n"));
  CString text;
  // Reading ends at L_3, the highest line present, and not at the stored count; the gap at L_2
  // still gives an empty line.
  EXPECT_EQ(IniReadStringList(text, File(), "S", "L"), "x\r\n\r\nz");
}

// A batch of entries: keys holding their value already are not written (a
// file needing no change stays byte for byte), a few changes keep every
// line around them, many are written as one rewrite that keeps the other
// keys of the section and the other sections.
TEST_F(ProfileTest, EntriesAreWrittenInOnePassAndKeepTheRest) {
  const std::string before = "; the file's own comment\r\n[First]\r\na=1\r\n";
  const std::string after = "[Other]\r\nn_0=other\r\n";
  const std::string original =
      before + "[S]\r\n; a comment\r\nkeep=1\r\nn_0=0\r\nquoted=\"x\"\r\n" + after;
  ASSERT_TRUE(m_folder.Write("test.ini", original));
  // Keys are matched without regard to case and blanks around a value don't count as a change, so
  // both entries equal what the file holds.
  EXPECT_TRUE(IniWriteEntries(File(), "S", {{"N_0", "0"}, {"quoted", " \"x\" "}}));
  EXPECT_EQ(m_folder.Read("test.ini"), original) << "nothing changed, nothing written";

  EXPECT_TRUE(IniWriteEntries(File(), "S", {{"n_0", "5"}, {"new", "\"a\"\"b\""}}));
  const std::string few = m_folder.Read("test.ini");
  EXPECT_NE(few.find("; a comment"), std::string::npos) << few;
  EXPECT_EQ(IniReadInt(File(), "S", "n_0", -1), 5);
  EXPECT_NE(few.find("new=\"a\"\"b\""), std::string::npos) << few;

  // A hundred numbered keys and a list go in as one batch. Some exist already, such as n_0, and
  // the others are new.
  ProfileEntries many;
  for (int i = 0; i < 100; ++i)
    many.emplace_back(CString(("n_" + std::to_string(i)).c_str()), CString(std::to_string(i * 3).c_str()));
  // StringListEntries gives the entries of a list without writing them, in the form that
  // IniReadStringList reads back below.
  for (auto& line : StringListEntries("t", "one\r\n\"two\"")) many.push_back(line);
  EXPECT_TRUE(IniWriteEntries(File(), "S", many));
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(IniReadInt(File(), "S", ("n_" + std::to_string(i)).c_str(), -1), i * 3);
  CString list;
  EXPECT_EQ(IniReadStringList(list, File(), "S", "t"), "one\r\n\"two\"");
  EXPECT_EQ(IniReadInt(File(), "S", "keep", -1), 1);
  const std::string rewritten = m_folder.Read("test.ini");
  EXPECT_NE(rewritten.find("new=\"a\"\"b\""), std::string::npos);
  // The 5 is the length of "[S]" with its line end: the section keeps its place right behind the
  // untouched start of the file.
  EXPECT_EQ(rewritten.substr(0, before.size() + 5), before + "[S]\r\n");
  EXPECT_EQ(rewritten.substr(rewritten.size() - after.size()), after);

  // A section the file does not have yet is added after what it holds.
  EXPECT_TRUE(IniWriteEntries(File(), "New", many));
  EXPECT_EQ(IniReadInt(File(), "New", "n_99", -1), 297);
  // The former content must be the unchanged beginning of the new file, so the added section can't
  // have disturbed it.
  EXPECT_EQ(m_folder.Read("test.ini").substr(0, rewritten.size()), rewritten);
  char other[16] = {};
  IniReadString(File(), "Other", "n_0", other, sizeof other, "");
  EXPECT_STREQ(other, "other");

  // A file that cannot be read now is not rewritten from nothing.
  HANDLE lock = CreateFileA(File(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // While this handle is open with no sharing, no other open succeeds. The write must report
  // failure, and the key read after the lock is released shows that the old content is still
  // there.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(IniWriteEntries(File(), "S", many));
  CloseHandle(lock);
  EXPECT_EQ(IniReadInt(File(), "S", "keep", -1), 1);
}

// Blanks, tabs and commas before the value are skipped. A quoted value ends at its closing quote
// and a doubled quote stands for one, so "a""b" gives a"b. An unquoted value runs to the end of
// the line and keeps its closing blanks, while a semicolon in first place gives an empty value and
// is not consumed.
TEST(ParseProfileValue, Table) {
  struct Case {
    const char* text;
    const char* value;
    // False when a quote was opened but the line or the text ended first; the value read so far is
    // still handed over. An empty or unquoted value gives true.
    bool result;
    const char* rest;  // where parsing stopped
  };
  const Case cases[] = {
      {"\"a\"", "a", true, ""},
      {"\"a\"\"b\"", "a\"b", true, ""},
      {"\"\"\"\"", "\"", true, ""},
      {"\"\"", "", true, ""},
      {"  ,\t\"x\" tail", "x", true, " tail"},
      {"\"a\"b", "a", true, "b"},
      {"plain; \"text\"  ", "plain; \"text\"  ", true, ""},
      {";comment", "", true, ";comment"},
      {" , ", "", true, ""},
      {"\"open", "open", false, ""},
      {"\"line\nnext\"", "line", false, "\nnext\""},
      {"plain\nnext", "plain", true, "\nnext"},
      {"", "", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* position = c.text;
    CString value = "stale";
    EXPECT_EQ(ParseProfileValue(position, value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_STREQ(position, c.rest);
    // Written into a buffer of the text's length, the same.
    position = c.text;
    // As many characters as the text has are enough, since skipped blanks, the outer quotes and
    // the halving of doubled quotes can only shorten the value.
    std::string buffer(strlen(c.text), '#');
    // Starts as the opposite of the expected answer, so the check fails if the function doesn't
    // set it.
    bool closed = !c.result;
    const size_t written = ParseProfileValueInto(position, buffer.data(), closed);
    EXPECT_EQ(closed, c.result);
    // The value's length is the return value, so just that part of the buffer is compared and the
    // filler behind it is ignored.
    EXPECT_EQ(buffer.substr(0, written), c.value);
    EXPECT_STREQ(position, c.rest);
  }
}

TEST(ParseProfileValue, DoubleByteCharactersStayWhole) {
  // A kanji is copied whole, and the quote right after it still closes the value.
  const char* position = "\"\x95\x5C\"rest";
  CString value;
  EXPECT_TRUE(ParseProfileValue(position, value, 932));
  EXPECT_EQ(value, "\x95\x5C");
  EXPECT_STREQ(position, "rest");
}

// The capacity counts the NUL, and the last number is how many bytes of the text to take. When
// room runs out the closing quote is dropped too, so a cut result is still terminated but no
// longer a closed value.
TEST(QuoteProfileValue, DoublesQuotesAndCutsAtCapacity) {
  char buffer[32];
  QuoteProfileValue(buffer, "a\"b", sizeof buffer, 3);
  EXPECT_STREQ(buffer, "\"a\"\"b\"");
  QuoteProfileValue(buffer, "abcdef", sizeof buffer, 3);  // the length decides
  EXPECT_STREQ(buffer, "\"abc\"");
  // Capacity 5 leaves four characters beside the NUL: the opening quote and "abc".
  QuoteProfileValue(buffer, "abcdef", 5, 6);  // room for 4 characters
  EXPECT_STREQ(buffer, "\"abc");
  // After the opening quote there is one place left, but a doubled quote needs two, so nothing
  // more is written. With capacity 4 in the next call the pair fits, though the closing quote
  // doesn't.
  QuoteProfileValue(buffer, "\"", 3, 1);  // a doubled quote is not split
  EXPECT_STREQ(buffer, "\"");
  QuoteProfileValue(buffer, "\"", 4, 1);
  EXPECT_STREQ(buffer, "\"\"\"");
  QuoteProfileValue(buffer, "\x93\xFA", 4, 2, 932);
  EXPECT_STREQ(buffer, "\"\x93\xFA");
  QuoteProfileValue(buffer, "\x93\xFA", 3, 2, 932);  // nor a double-byte character
  EXPECT_STREQ(buffer, "\"");
}

TEST_F(ProfileTest, TypedValues) {
  EXPECT_EQ(IniReadInt(File(), "T", "I", 42), 42);
  ASSERT_TRUE(IniWriteInt(File(), "T", "I", -17));
  EXPECT_EQ(IniReadInt(File(), "T", "I", 42), -17);

  EXPECT_TRUE(IniReadBool(File(), "T", "B", true));
  EXPECT_FALSE(IniReadBool(File(), "T", "B", false));
  ASSERT_TRUE(IniWriteBool(File(), "T", "B", true));
  EXPECT_TRUE(IniReadBool(File(), "T", "B", false));
  ASSERT_TRUE(IniWriteBool(File(), "T", "B", false));
  EXPECT_FALSE(IniReadBool(File(), "T", "B", true));
  // Any number but zero reads as true, not just the 1 of a written flag.
  ASSERT_TRUE(IniWriteInt(File(), "T", "B", 7));
  EXPECT_TRUE(IniReadBool(File(), "T", "B", false));

  // The system's read function strips quotes that enclose a whole value. This one starts with a
  // quote but doesn't end in one, so it must come back unchanged.
  ASSERT_TRUE(IniWriteString(File(), "T", "S", "\"quoted\" text"));
  char buffer[64] = "stale";
  IniReadString(File(), "T", "S", buffer, sizeof buffer, "def");
  EXPECT_STREQ(buffer, "\"quoted\" text");
  IniReadString(File(), "T", "Missing", buffer, sizeof buffer, "def");
  EXPECT_STREQ(buffer, "def");
  // A null default acts as an empty one.
  IniReadString(File(), "T", "Missing", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "");
  // Writing null leaves a key with an empty value: if the key were missing, the read below would
  // give "def".
  ASSERT_TRUE(IniWriteString(File(), "T", "Null", nullptr));
  IniReadString(File(), "T", "Null", buffer, sizeof buffer, "def");
  EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, HexValues) {
  struct Case {
    const char* stored;
    uint32_t value;
  };
  // The prefix chooses the base: 0x in either case is hexadecimal, a leading zero octal, so "017"
  // is 8 + 7 = 15, and the rest decimal. A key that is present but holds no number gives 0; the
  // default of 99 is for a missing key.
  const Case cases[] = {{"0x1F", 31u}, {"0XfF", 255u}, {"017", 15u}, {"25", 25u},
                        {"0xFFFFFFFF", 0xFFFFFFFFu}, {"", 0u}, {"junk", 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(IniWriteString(File(), "H", "V", c.stored));
    EXPECT_EQ(IniReadHex(File(), "H", "V", 99), c.value);
  }
  EXPECT_EQ(IniReadHex(File(), "H", "Missing", 10), 10u);
  // Defaults with the top bit set must come back as they are, neither clipped nor turned negative.
  EXPECT_EQ(IniReadHex(File(), "H", "Missing", 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(IniReadHex(File(), "H", "Missing", 0x80000000u), 0x80000000u);
}

TEST_F(ProfileTest, FloatValues) {
  // A missing key gives the default as written with ten decimals.
  EXPECT_EQ(IniReadFloat(File(), "F", "Missing", 0.1f), 0.1f);
  // With ten decimals 1e-11 is written as 0.0000000000 and so reads as zero; the next default
  // loses its digits beyond the tenth decimal in the same way.
  EXPECT_EQ(IniReadFloat(File(), "F", "Missing", 1e-11f), 0.0f);
  EXPECT_EQ(IniReadFloat(File(), "F", "Missing", 2.00000000004e-5f),
            static_cast<float>(0.0000200000));
  ASSERT_TRUE(IniWriteFloat(File(), "F", "V", 2.5));
  char stored[64];
  IniReadString(File(), "F", "V", stored, sizeof stored, "");
  EXPECT_STREQ(stored, "2.5000000000");
  EXPECT_EQ(IniReadFloat(File(), "F", "V", 0.0f), 2.5f);
  ASSERT_TRUE(IniWriteString(File(), "F", "V", "abc"));
  EXPECT_EQ(IniReadFloat(File(), "F", "V", 3.0f), 0.0f);  // as atof: no number is 0
  ASSERT_TRUE(IniWriteString(File(), "F", "V", "1e300"));
  // A number too large for a float becomes infinity.
  EXPECT_EQ(IniReadFloat(File(), "F", "V", 0.0f), HUGE_VALF);
}

TEST_F(ProfileTest, FloatsIgnoreTheGermanLocale) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string old = setlocale(LC_ALL, nullptr);
  if (!setlocale(LC_ALL, "German") && !setlocale(LC_ALL, "de-DE")) GTEST_SKIP() << "no German locale";
  // Shows that the decimal comma is really in force: atof stops at the point and gives 1.
  // Otherwise the test would pass without testing anything.
  ASSERT_EQ(atof("1.5"), 1.0) << "the locale should use a decimal comma";
  const bool written = IniWriteFloat(File(), "F", "V", -1.5);
  char stored[64] = {};
  IniReadString(File(), "F", "V", stored, sizeof stored, "");
  const float back = IniReadFloat(File(), "F", "V", 0.0f);
  const float fallback = IniReadFloat(File(), "F", "Missing", 0.25f);
  // The locale holds for the whole process, so the results are gathered first and the locale is
  // put back before they are checked.
  setlocale(LC_ALL, old.c_str());
  EXPECT_TRUE(written);
  EXPECT_STREQ(stored, "-1.5000000000");
  EXPECT_EQ(back, -1.5f);
  EXPECT_EQ(fallback, 0.25f);
}

// The system's profile functions look for a bare file name in the Windows folder. Made absolute
// first, the name refers to the current folder instead, and the last check finds the value there
// by its full path.
TEST_F(ProfileTest, PathsAreMadeAbsolute) {
  char old[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryA(m_folder.path().c_str()));
  const bool written = IniWriteInt("relative.ini", "R", "K", 5);
  const int back = IniReadInt("relative.ini", "R", "K", 0);
  // The current folder belongs to the whole process, so it is restored before the checks.
  SetCurrentDirectoryA(old);
  EXPECT_TRUE(written);
  EXPECT_EQ(back, 5);
  EXPECT_EQ(IniReadInt(m_folder.File("relative.ini").c_str(), "R", "K", 0), 5);
}

TEST_F(ProfileTest, FailuresGiveDefaultsAndFalse) {
  // The 300 letters alone exceed MAX_PATH, so the name can't be made into a usable path: reads
  // give their defaults and writes return false.
  const std::string tooLong = m_folder.path() + std::string(300, 'x') + ".ini";
  EXPECT_EQ(IniReadInt(tooLong.c_str(), "S", "K", 3), 3);
  EXPECT_FALSE(IniWriteInt(tooLong.c_str(), "S", "K", 3));
  EXPECT_FALSE(IniWriteStringList(tooLong.c_str(), "S", "L", "a"));
  char buffer[8] = "stale";
  IniReadString(tooLong.c_str(), "S", "K", buffer, sizeof buffer, "defaulttoolong");
  // The buffer holds seven characters and the NUL, so the default is cut to "default".
  EXPECT_STREQ(buffer, "default");
  EXPECT_EQ(IniReadFloat(tooLong.c_str(), "S", "K", 0.5f), 0.5f);
  EXPECT_EQ(IniReadHex(tooLong.c_str(), "S", "K", 12), 12u);

  // A write makes the file but not the folder it should be in. An empty file name and a null
  // section are refused as well.
  const std::string noFolder = m_folder.File("missing\\x.ini");
  EXPECT_FALSE(IniWriteString(noFolder.c_str(), "S", "K", "v"));
  EXPECT_FALSE(IniWriteStringList(noFolder.c_str(), "S", "L", "a\r\nb"));
  EXPECT_FALSE(IniWriteString("", "S", "K", "v"));
  EXPECT_FALSE(IniWriteString(File(), nullptr, "K", "v"));
}

}  // namespace
