// The open-file helper: resource filters made into the dialog's form, and
// the real dialog driven as a user would, narrow and wide: the initial name,
// without a folder, comes back as the file of that name in the initial
// folder, and a cancel leaves the path as it was.
#include "util/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/maps/locations/DialogDriver.h"
#include "tests/util/TempFolder.h"

namespace {

TEST(FileDialogFilter, BarsBecomeNulsAndTheListAlwaysEnds) {
  struct Case {
    const char* bars;
    std::string expected;  // without the NUL c_str adds
  };
  const Case cases[] = {
      {"Pictures (*.bmp)|*.bmp|All files (*.*)|*.*",
       std::string("Pictures (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0\0", 44)},
      {"*.fgr|*.fgr||", std::string("*.fgr\0*.fgr\0\0\0\0", 15)},
      {"", std::string("\0\0", 2)},
      {nullptr, std::string("\0\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars != nullptr ? c.bars : "(null)");
    EXPECT_EQ(FileDialogFilter(c.bars), c.expected);
  }
  EXPECT_EQ(FileDialogFilter(L"a|*.a"), std::wstring(L"a\0*.a\0\0", 7));
}

void Open(HWND dialog) { TestSupport::DialogDriver::Click(dialog, IDOK); }
void Cancel(HWND dialog) { TestSupport::DialogDriver::Click(dialog, IDCANCEL); }

TEST(ChooseFileToOpen, InitialNameOpensInTheInitialFolderCancelKeepsPath) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write("pick.txt", "x"));
  const std::string expected = folder.File("pick.txt");
  const std::string initialFolder = folder.path();
  const char filter[] = "Texts (*.txt)\0*.txt\0";

  {
    VOpenFileOptions<char> options;
    options.filter = filter;
    options.defaultExtension = "txt";
    options.initialFolder = initialFolder.c_str();
    options.flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    CString path("pick.txt");
    TestSupport::DialogDriver open({&Open});
    EXPECT_TRUE(ChooseFileToOpen(nullptr, path, options));
    EXPECT_TRUE(open.Finished());
    EXPECT_STRCASEEQ(path, expected.c_str());

    TestSupport::DialogDriver cancel({&Cancel});
    EXPECT_FALSE(ChooseFileToOpen(nullptr, path, options));
    EXPECT_TRUE(cancel.Finished());
    EXPECT_STRCASEEQ(path, expected.c_str()) << "a cancel changes nothing";
  }
  {
    const std::wstring wideFolder(initialFolder.begin(), initialFolder.end());
    VOpenFileOptions<wchar_t> options;
    options.filter = L"Texts (*.txt)\0*.txt\0";
    options.defaultExtension = L"txt";
    options.initialFolder = wideFolder.c_str();
    options.flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    std::wstring path = L"pick.txt";
    TestSupport::DialogDriver open({&Open});
    EXPECT_TRUE(ChooseFileToOpen(nullptr, path, options));
    EXPECT_TRUE(open.Finished());
    EXPECT_EQ(_wcsicmp(path.c_str(), std::wstring(expected.begin(), expected.end()).c_str()), 0);
  }
}

}  // namespace
