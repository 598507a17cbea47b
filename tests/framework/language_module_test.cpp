// Tests of the module base: language file names, the language switch,
// LoadLibraryKeepFpu and the resource-string cache.
#include <windows.h>
#include <float.h>
#include <gtest/gtest.h>

#include "framework/LanguageCode.h"
#include "framework/VOleControlModule.h"

namespace {

// The folder of the test executable, with its last backslash.
CString BinFolder() {
  const CString path = AfxGetModulePath(nullptr);
  return path.Left(path.ReverseFind('\\') + 1);
}

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// An application object for one test; the module's resource handle is put
// back afterwards.
class ModuleTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(AfxGetApp(), &m_app); }
  void TearDown() override { AfxSetResourceHandle(nullptr); }

  VOleControlModule m_app;
};

TEST(LanguageFiles, NamesFromModulePathAndCode) {
  struct Case {
    const char* modulePath;
    const char* longPath;
    const char* exeName;
    UINT code;
    const char* help;
    const char* library;
  };
  const Case cases[] = {
      // Underscores go from the help file's name only, never from the folder.
      {"C:\\Tools\\Map_Dir\\Demo.ocx", "C:\\Tools\\Map_Dir\\Demo.ocx", "Ignored", 49,
       "C:\\Tools\\Map_Dir\\Demo49.chm", "C:\\Tools\\Map_Dir\\Demo49.dll"},
      {"C:\\Tools\\Demo_Mod.ocx", "C:\\Tools\\Demo_Mod.ocx", "Ignored", 1,
       "C:\\Tools\\DemoMod01.chm", "C:\\Tools\\Demo_Mod01.dll"},
      {"C:\\A\\Navrel.OCX", "C:\\A\\Navrel.OCX", "", 81, "C:\\A\\Navrel81.chm",
       "C:\\A\\Navrel81.dll"},
      {"C:\\A\\Navrel.OCX", "C:\\A\\Navrel.OCX", "", 123, "C:\\A\\Navrel123.chm",
       "C:\\A\\Navrel123.dll"},
      // The long form names the file.
      {"C:\\PROGRA~1\\NAVREL~1.OCX", "C:\\Program Files\\Navrel_X.v2.OCX", "NAVREL~1", 1,
       "C:\\Program Files\\NavrelX.v201.chm", "C:\\Program Files\\Navrel_X.v201.dll"},
      // Without a long form, the short path and the executable name stay.
      {"C:\\PROGRA~1\\NAVREL~1.OCX", nullptr, "Navrel_Ctl", 49, "C:\\PROGRA~1\\NavrelCtl49.chm",
       "C:\\PROGRA~1\\Navrel_Ctl49.dll"},
      {"C:\\PROGRA~1\\NAVREL~1.OCX", "", "Navrel", 1, "C:\\PROGRA~1\\Navrel01.chm",
       "C:\\PROGRA~1\\Navrel01.dll"},
      // A name without an extension keeps all of it.
      {"D:\\m\\Plain", "D:\\m\\Plain", "", 7, "D:\\m\\Plain07.chm", "D:\\m\\Plain07.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.modulePath << " code " << c.code);
    const Base::VLanguageFiles files =
        Base::ComposeLanguageFiles(c.modulePath, c.longPath, c.exeName, c.code);
    EXPECT_STREQ(files.helpFile, c.help);
    EXPECT_STREQ(files.resourceLibrary, c.library);
  }
}

TEST(LanguageCode, LocaleAndFonts) {
  struct Case {
    UINT code;
    LCID locale;
    const char* font;
    BYTE charset;
  };
  const Case cases[] = {{1, 1033, "MS Shell Dlg", DEFAULT_CHARSET},
                        {49, 1031, "MS Shell Dlg", DEFAULT_CHARSET},
                        {81, 1041, "MS PGothic", SHIFTJIS_CHARSET},
                        {33, 1031, "MS Shell Dlg", DEFAULT_CHARSET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Base::LocaleOfLanguage(c.code), c.locale);
    EXPECT_STREQ(Base::FontNameOfLanguage(c.code), c.font);
    EXPECT_EQ(Base::CharsetOfLanguage(c.code), c.charset);
  }
}

TEST_F(ModuleTest, MissingLibraryStillChangesTheHelpFile) {
  const HINSTANCE before = AfxGetResourceHandle();
  const CString modulePath = BinFolder() + "No_Such_Module.ocx";
  HMODULE library = reinterpret_cast<HMODULE>(0x1234);
  m_app.LoadLanguageAt(modulePath, 77, &library);

  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), before);
  EXPECT_EQ(m_app.GetHelpMode(), afxHTMLHelp);
  // The module does not exist: the executable name names the files.
  CWinApp::ReplaceString(m_app.m_pszExeName, "Exe_Name");
  m_app.LoadLanguageAt(modulePath, 77, nullptr);
  EXPECT_STREQ(m_app.m_pszHelpFilePath, BinFolder() + "ExeName77.chm");
}

TEST_F(ModuleTest, LoadLanguageUsesTheModuleItself) {
  // The module here is the test executable: no test_framework49.dll lies beside it.
  HMODULE library = reinterpret_cast<HMODULE>(0x1234);
  m_app.LoadLanguage(49, &library);
  EXPECT_EQ(library, nullptr);
  EXPECT_STREQ(m_app.m_pszHelpFilePath, BinFolder() + "testframework49.chm");
}

TEST_F(ModuleTest, LanguageLibraryBecomesTheResourceHandle) {
  const CString folder = BinFolder();
  if (!FileExists(folder + "Navrel01.dll")) GTEST_SKIP() << "Navrel01.dll not built";
  CWinApp::ReplaceString(m_app.m_pszExeName, "Navrel");
  HMODULE library = nullptr;
  m_app.LoadLanguageAt(folder + "Navrel.OCX", 1, &library);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), library);
  EXPECT_EQ(library, GetModuleHandleA(folder + "Navrel01.dll"));
  EXPECT_STREQ(m_app.m_pszHelpFilePath, folder + "Navrel01.chm");

  // A missing language leaves the loaded library in place.
  HMODULE missing = reinterpret_cast<HMODULE>(0x1234);
  m_app.LoadLanguageAt(folder + "Navrel.OCX", 77, &missing);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), library);
  EXPECT_STREQ(m_app.m_pszHelpFilePath, folder + "Navrel77.chm");
}

TEST(LoadLibraryKeepFpu, MasksFloatingPointExceptionsAfterEveryLoad) {
  unsigned int state = 0;
  EXPECT_EQ(LoadLibraryKeepFpu(nullptr, 0), nullptr);
  EXPECT_EQ(LoadLibraryKeepFpu("", 0), nullptr);

  const char* paths[] = {"kernel32.dll", "no_such_library_here.dll"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    // Unmask division by zero and invalid operations, as a library's start-up might.
    _controlfp_s(&state, 0, _EM_ZERODIVIDE | _EM_INVALID);
    _controlfp_s(&state, 0, 0);
    ASSERT_NE(state & _MCW_EM, static_cast<unsigned int>(_MCW_EM));
    const HMODULE module = LoadLibraryKeepFpu(path, 0);
    EXPECT_EQ(module != nullptr, path == paths[0]);
    _controlfp_s(&state, 0, 0);
    EXPECT_EQ(state & _MCW_EM, static_cast<unsigned int>(_MCW_EM));
  }
  _controlfp_s(&state, _MCW_EM, _MCW_EM);
}

// The cache is process-wide: this is its only test, in one sequence.
TEST_F(ModuleTest, ResourceStringCache) {
  const CString& unknown = LoadResString(0);
  EXPECT_STREQ(unknown, "Unknown resource ID");
  // Entries stay where they are: the same string object every time.
  EXPECT_EQ(&LoadResString(0), &unknown);
  // The test executable has no string resources: a missing id gives entry 0.
  EXPECT_EQ(&LoadResString(8007), &unknown);

  const CString folder = BinFolder();
  const HMODULE english = LoadLibraryKeepFpu(folder + "Navrel01.dll", 0);
  const HMODULE german = LoadLibraryKeepFpu(folder + "Navrel49.dll", 0);
  if (!english || !german) GTEST_SKIP() << "language libraries not built";
  char englishText[256] = {};
  char germanText[256] = {};
  ASSERT_GT(LoadStringA(english, 8007, englishText, sizeof(englishText)), 0);
  ASSERT_GT(LoadStringA(german, 8007, germanText, sizeof(germanText)), 0);

  // A failed id was not cached: it is tried again once a library has it.
  AfxSetResourceHandle(english);
  const CString& general = LoadResString(8007);
  EXPECT_STREQ(general, englishText);
  EXPECT_NE(&general, &unknown);

  // The first language's text stays after a switch.
  AfxSetResourceHandle(german);
  EXPECT_EQ(&LoadResString(8007), &general);
  EXPECT_STREQ(LoadResString(8007), englishText);
  EXPECT_STREQ(LoadResString(0), "Unknown resource ID");
}

}  // namespace
