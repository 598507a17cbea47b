// Tests of path splitting and joining, absolute and relative paths, the file
// tests and the exact file search.
#include "util/PathUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace {

// String literals go through the path functions and the results are compared byte for byte, so
// letter case, slash style and doubled separators count. The splitting, joining and relative-path
// tests work on text alone, and none of the paths in them has to exist. The tests built on the
// fixture below instead create real files in a temporary folder and ask the file functions about
// them. Where double-byte text is tested, the code page goes in as the last argument, so the
// result doesn't depend on the system's own code page.
constexpr UINT kShiftJis = 932;

TEST(SplitPath, BuffersAndFlags) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    // A sum of bits for what the path holds, as the rows show: 1 wildcard, 2 extension, 4 name, 8
    // directory, 16 drive. "a?.txt" has a wildcard, a name and an extension: 1 + 2 + 4 = 7.
    int flags;
  };
  // The extension starts at the last dot of the name, so "a.b.bmp" gives "a.b" and ".bmp", while a
  // dot in a folder name starts none. Both slashes separate, and the server and share of a network
  // path belong to the directory, with no drive.
  const Case cases[] = {
      {"C:\\maps\\*.bmp", "C:", "\\maps\\", "*", ".bmp", 31},
      {"C:\\maps\\a.b.bmp", "C:", "\\maps\\", "a.b", ".bmp", 30},
      {"maps/sub\\a", "", "maps/sub\\", "a", "", 12},
      {"\\\\server\\share\\x.ini", "", "\\\\server\\share\\", "x", ".ini", 14},
      {"C:", "C:", "", "", "", 16},
      {"dir.x\\name", "", "dir.x\\", "name", "", 12},
      {"a?.txt", "", "", "a?", ".txt", 7},
      {"", "", "", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char drive[_MAX_DRIVE], directory[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    EXPECT_EQ(SplitPath(c.path, drive, directory, name, extension), c.flags);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(directory, c.directory);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(extension, c.extension);
    // Null buffers are skipped, the flags stay.
    EXPECT_EQ(SplitPath(c.path, nullptr, nullptr, nullptr, nullptr), c.flags);
    // The form with CString pointers must give the same parts and flags as the one with character
    // arrays.
    CString d, p, n, e;
    EXPECT_EQ(SplitPath(c.path, &d, &p, &n, &e), c.flags);
    EXPECT_EQ(d, c.drive);
    EXPECT_EQ(p, c.directory);
    EXPECT_EQ(n, c.name);
    EXPECT_EQ(e, c.extension);
  }
}

TEST(SplitPath, DoubleByteSecondByteIsNoSeparator) {
  // 0x95 0x5C is one kanji; its second byte is no backslash.
  CString directory, name;
  // A plain byte search for the last backslash would stop inside the kanji of the name, leaving
  // the name empty and the directory too long.
  SplitPath("C:\\\x95\x5C\\a\x95\x5C.bmp", static_cast<CString*>(nullptr), &directory, &name,
            nullptr, kShiftJis);
  EXPECT_EQ(directory, "\\\x95\x5C\\");
  EXPECT_EQ(name, "a\x95\x5C");
}

// The directory part is a backslash, 400 letters and a backslash, 402 characters, which is more
// than _MAX_DIR. The array gets what fits before the NUL, while the flags still report 2 + 4 + 8 +
// 16 = 30.
TEST(SplitPath, LongPartsAreCutToTheirBuffers) {
  const std::string longDirectory = "C:\\" + std::string(400, 'd') + "\\";
  char directory[_MAX_DIR];
  CString whole;
  EXPECT_EQ(SplitPath((longDirectory + "a.txt").c_str(), nullptr, directory, nullptr, nullptr), 30);
  EXPECT_EQ(strlen(directory), static_cast<size_t>(_MAX_DIR - 1));
  SplitPath((longDirectory + "a.txt").c_str(), nullptr, &whole, nullptr, nullptr);
  // A CString has no such limit: the 404 characters of the text less the two of "C:" leave 402.
  EXPECT_EQ(whole.GetLength(), static_cast<int>(longDirectory.size()) - 2);
}

// MakePath adds what a part lacks: the colon after "D", the separator after "\maps", the dot
// before "bmp". A part that has its mark, even a forward slash, gets no second one, and null parts
// are left out. Nothing goes between drive and directory, so "D" and "x/" give the drive-relative
// "D:x/b.txt". Each call replaces the former content of path.
TEST(MakePath, JoinsParts) {
  CString path;
  MakePath(path, "C:", "\\maps", "a", "bmp");
  EXPECT_EQ(path, "C:\\maps\\a.bmp");
  MakePath(path, "D", "x/", "b", ".txt");
  EXPECT_EQ(path, "D:x/b.txt");
  MakePath(path, nullptr, nullptr, "n", nullptr);
  EXPECT_EQ(path, "n");
  // A directory ending in a kanji with second byte 0x5C still gets its separator.
  MakePath(path, "C:", "\\\x95\x5C", "a", nullptr, kShiftJis);
  EXPECT_EQ(path, "C:\\\x95\x5C\\a");
}

// The base counts up to its last separator, so it may name a file: "C:\data\t.fgr" gives
// "C:\data\", but "C:\data" without a closing backslash gives "C:\". A path with a drive or a
// server stays as it is. One that merely starts with a backslash is appended like a relative one,
// hence the two backslashes in that row. Without a base the path is returned unchanged, and an
// empty path stays empty.
TEST(MakeAbsolutePath, Table) {
  struct Case {
    const char* path;
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {"img\\a.bmp", "C:\\data\\t.fgr", "C:\\data\\img\\a.bmp"},
      {"D:\\x.bmp", "C:\\data\\t.fgr", "D:\\x.bmp"},
      {"\\\\srv\\share\\a.bmp", "C:\\data\\t.fgr", "\\\\srv\\share\\a.bmp"},
      {"img\\a.bmp", "C:\\data", "C:\\img\\a.bmp"},
      {"img\\a.bmp", "C:\\data\\", "C:\\data\\img\\a.bmp"},
      {"\\x\\a.bmp", "C:\\data\\t.fgr", "C:\\data\\\\x\\a.bmp"},
      {"a.bmp", "C:/data/t.fgr", "C:/data/a.bmp"},
      {"a.bmp", "", "a.bmp"},
      {"a.bmp", nullptr, "a.bmp"},
      {"", "C:\\data\\", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeAbsolutePath(c.path, c.base), c.expected);
  }
  // A null path gives an empty string even though there is a base.
  EXPECT_EQ(MakeAbsolutePath(nullptr, "C:\\"), "");
}

// The base is matched without regard to case and as a whole folder, with or without its closing
// backslash, so "C:\database" is not inside "C:\data". Forward slashes do not match backslashes,
// and such a path stays whole.
TEST(MakeRelativePath, Table) {
  struct Case {
    const char* path;
    const char* base;
    // When true, a result that isn't empty ends in a backslash, even if the path lies outside the
    // base: "C:\other" becomes "C:\other\". The base folder itself becomes an empty string.
    bool isDirectory;
    const char* expected;
  };
  const Case cases[] = {
      {"c:\\DATA\\img\\a.bmp", "C:\\data", false, "img\\a.bmp"},
      {"C:\\data\\img\\a.bmp", "C:\\data\\", false, "img\\a.bmp"},
      {"C:\\database\\a.bmp", "C:\\data", false, "C:\\database\\a.bmp"},
      {"C:/data/img/a.bmp", "C:\\data", false, "C:/data/img/a.bmp"},
      {"C:\\data\\a.bmp", "C:\\data", false, "a.bmp"},
      {"D:\\data\\a.bmp", "C:\\data", false, "D:\\data\\a.bmp"},
      {"img\\a.bmp", "C:\\data", false, "img\\a.bmp"},
      {"C:\\data\\.\\", "C:\\data", false, ""},
      {"C:\\data\\img", "C:\\data", true, "img\\"},
      {"C:\\data\\img\\", "C:\\data", true, "img\\"},
      {"C:\\data", "C:\\data", true, ""},
      {"C:\\other", "C:\\data", true, "C:\\other\\"},
      {"", "C:\\data", true, ""},
      {"\\\\srv\\share\\a", "", false, "\\\\srv\\share\\a"},  // no base, no change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " base " << c.base << " dir " << c.isDirectory);
    // The function changes its argument and also returns the result, so each row needs its own
    // copy and both are compared.
    CString path = c.path;
    EXPECT_EQ(MakeRelativePath(path, c.base, c.isDirectory), c.expected);
    EXPECT_EQ(path, c.expected);
  }
}

TEST(MakeRelativePath, DoubleByteBase) {
  // The base ends in a kanji whose second byte is 0x5C: it still needs its
  // own separator, so the sibling folder that starts with the same bytes is
  // not taken for a subfolder.
  CString inside = "C:\\\x95\x5C\\a.bmp";
  EXPECT_EQ(MakeRelativePath(inside, "C:\\\x95\x5C", false, kShiftJis), "a.bmp");
  // With its separator the base is six bytes long, and the sixth byte here is "x". Without that
  // separator the first five bytes would match and leave "x\a.bmp".
  CString beside = "C:\\\x95\x5C" "x\\a.bmp";
  EXPECT_EQ(MakeRelativePath(beside, "C:\\\x95\x5C", false, kShiftJis), "C:\\\x95\x5C" "x\\a.bmp");
}

TEST(MakeRelativePath, LongPathsAndTheScratchRing) {
  const std::string base = "C:\\base";
  // Many long paths in a row wrap around the ring and still come out right.
  for (int round = 0; round < 20; ++round) {
    // The lengths rise and then drop back, so long and shorter paths follow one another: round 9
    // has 11973 letters, round 10 has 9970 % 9000 + 3000 = 3970.
    const std::string tail = std::string(3000 + 997 * round % 9000, 'x') + "\\f.txt";
    CString path = (base + "\\" + tail).c_str();
    ASSERT_EQ(MakeRelativePath(path, base.c_str(), false), tail.c_str()) << round;
  }
  // The longest path the ring serves ...
  std::string longest = base + "\\";
  // The base and its backslash take 8 characters and "\z" takes 2, so the filler brings the sum to
  // exactly the limit.
  longest += std::string(kMakeRelativePathMaxLength - longest.size() - 2, 'y') + "\\z";
  ASSERT_EQ(static_cast<int>(longest.size()), kMakeRelativePathMaxLength);
  CString path = longest.c_str();
  EXPECT_EQ(MakeRelativePath(path, base.c_str(), false).GetLength(),
            kMakeRelativePathMaxLength - static_cast<int>(base.size()) - 1);
  // ... and one byte more is left as it is.
  const std::string tooLong = longest + "z";
  path = tooLong.c_str();
  EXPECT_EQ(MakeRelativePath(path, base.c_str(), false), tooLong.c_str());
  // A base longer than 259 characters would be cut: the path stays.
  const std::string longBase = "C:\\" + std::string(300, 'b');
  path = (longBase + "\\a.txt").c_str();
  EXPECT_EQ(MakeRelativePath(path, longBase.c_str(), false), (longBase + "\\a.txt").c_str());
}

// Unlike MakeRelativePath, this one resolves dots first: "..\a.bmp" under "C:\m\n" becomes
// "C:\m\a.bmp", which lies outside the base and so stays absolute. The path is changed in place.
TEST(MakePathRelative, Table) {
  struct Case {
    const char* path;
    const char* base;
    // A further folder whose files may be reached by going up from the base: with "C:\h3" here, a
    // file below it becomes "..\h3\x\a.bmp". Null or an empty string turns this off, and such a
    // file keeps its full path.
    const char* second;
    const char* expected;
  };
  const Case cases[] = {
      {"D:\\x\\a.bmp", "C:\\m", nullptr, "D:\\x\\a.bmp"},
      {"C:\\m\\maps\\a.bmp", "C:\\m", nullptr, "maps\\a.bmp"},
      {"maps\\a.bmp", "C:\\m", nullptr, "maps\\a.bmp"},
      {"C:\\M\\maps\\a.bmp", "C:\\m\\", "", "maps\\a.bmp"},
      {"C:\\maps\\a.bmp", "C:\\m", nullptr, "C:\\maps\\a.bmp"},  // only a name prefix
      {"C:\\h3\\x\\a.bmp", "C:\\m", "C:\\h3", "..\\h3\\x\\a.bmp"},
      {"C:\\h3\\x\\a.bmp", "C:\\m", "C:\\h3\\", "..\\h3\\x\\a.bmp"},
      {"C:\\h3\\x\\a.bmp", "C:\\m", nullptr, "C:\\h3\\x\\a.bmp"},
      {"C:\\m\\sub\\..\\a.bmp", "C:\\m", nullptr, "a.bmp"},
      {"..\\a.bmp", "C:\\m\\n", nullptr, "C:\\m\\a.bmp"},
      {"", "C:\\m", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " base " << c.base);
    CString path = c.path;
    MakePathRelative(path, c.base, c.second);
    EXPECT_EQ(path, c.expected);
  }
  // A base longer than 260 characters leaves the path as it was.
  const std::string longBase = "C:\\" + std::string(300, 'b');
  CString path = "C:\\m\\a.bmp";
  MakePathRelative(path, longBase.c_str(), nullptr);
  EXPECT_EQ(path, "C:\\m\\a.bmp");
}

// GoogleTest makes a new fixture object for each test, so no test sees another's files. The fatal
// assertion in SetUp keeps the test body from running without a usable folder.
class FileTests : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.ok()); }
  TempFolder m_folder;
};

TEST_F(FileTests, CheckFileExists) {
  ASSERT_TRUE(m_folder.Write("a.txt", "abc"));
  EXPECT_TRUE(CheckFileExists(m_folder.File("a.txt").c_str()));
  EXPECT_TRUE(FileExists(m_folder.File("a.txt").c_str()));
  EXPECT_FALSE(CheckFileExists(m_folder.File("missing.txt").c_str()));
  // A folder is not a file, whether its path is given whole or one character shorter.
  EXPECT_FALSE(CheckFileExists(m_folder.path().c_str()));
  EXPECT_FALSE(CheckFileExists(m_folder.path().substr(0, m_folder.path().size() - 1).c_str()));
  EXPECT_FALSE(CheckFileExists(""));
  EXPECT_FALSE(CheckFileExists(nullptr));

  // A file that another handle holds without sharing cannot be opened.
  HANDLE locked = CreateFileA(m_folder.File("a.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CheckFileExists(m_folder.File("a.txt").c_str()));
  // Once the handle is gone the same file passes again, which shows that the sharing and not the
  // file made the check fail.
  CloseHandle(locked);
  EXPECT_TRUE(CheckFileExists(m_folder.File("a.txt").c_str()));
}

TEST_F(FileTests, GetFileWriteTime) {
  ASSERT_TRUE(m_folder.Write("t.txt", "x"));
  const std::string file = m_folder.File("t.txt");
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // 2020-01-01 00:00:00 UTC is 1577836800 s after 1970.
  const unsigned long long ticks = (1577836800ULL + 11644473600ULL) * 10000000ULL;
  // FILETIME counts steps of 100 ns from 1601, which is 11644473600 s before 1970, and takes the
  // count as two 32-bit halves.
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
  CloseHandle(handle);
  EXPECT_EQ(GetFileWriteTime(file.c_str()), 1577836800u);
  EXPECT_EQ(GetFileWriteTime(m_folder.File("none.txt").c_str()), 0u);
  // The pattern would match t.txt, so the 0 shows that a name with wildcards is not used as a
  // search.
  EXPECT_EQ(GetFileWriteTime(m_folder.File("*.txt").c_str()), 0u);
  EXPECT_EQ(GetFileWriteTime(""), 0u);
}

// Windows also compares a pattern with the short 8.3 names, where "x.abcd" can have the extension
// ".ABC", so a plain search for "*.abc" may return the longer ones too. The exact search must pass
// over them, at the start as well as in the next step.
TEST_F(FileTests, FindExactSkipsLongerExtensions) {
  ASSERT_TRUE(m_folder.Write("x.abcd", ""));
  ASSERT_TRUE(m_folder.Write("y.abc", ""));
  ASSERT_TRUE(m_folder.Write("z.abcd", ""));
  const std::string pattern = m_folder.File("*.abc");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileExact(pattern.c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "y.abc");
  // The pattern is passed again, since the search handle alone doesn't tell the function which
  // names to skip.
  EXPECT_FALSE(FindNextFileExact(search, pattern.c_str(), &data));
  FindClose(search);

  EXPECT_EQ(FindFirstFileExact(m_folder.File("*.ab").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileExact(m_folder.File("*.none").c_str(), &data), INVALID_HANDLE_VALUE);

  VExactFileFind finder;
  ASSERT_TRUE(finder.FindFile(m_folder.File("*.abcd").c_str()));
  // The first name is ready right after FindFile; FindNextFile moves on and returns false when no
  // match is left.
  CString first = finder.GetFileName();
  ASSERT_TRUE(finder.FindNextFile());
  CString second = finder.GetFileName();
  EXPECT_FALSE(finder.FindNextFile());
  // The order of a search is up to the file system, so both orders are accepted.
  EXPECT_TRUE((first == "x.abcd" && second == "z.abcd") || (first == "z.abcd" && second == "x.abcd"));
}

TEST(GetModuleFileVersion, LoadedAndMissingModules) {
  // Marker values show whether the call wrote to its outputs. They are set again before the second
  // call, because a module that isn't loaded must leave them untouched.
  DWORD high = 0xDEAD, low = 0xBEEF;
  ASSERT_TRUE(GetModuleFileVersion("kernel32.dll", high, low));
  EXPECT_NE(high, 0u);
  high = 0xDEAD;
  low = 0xBEEF;
  EXPECT_FALSE(GetModuleFileVersion("not_loaded_module.dll", high, low));
  EXPECT_EQ(high, 0xDEADu);
  EXPECT_EQ(low, 0xBEEFu);
}

}  // namespace
