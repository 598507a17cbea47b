// Tests of the module state: the application object, module start and end,
// the state switch, the help command and AfxMessageBox's seam.
#include <gtest/gtest.h>

#include <string>

#include "platform/ole/Module.h"

namespace {

// Counts the start and end calls but still forwards them to the base class, so the module's normal
// work is done. The help fields start at 99, so the 0 that arrives later is known to be passed and
// not left over.
class CTestApp : public COleControlModule {
 public:
  BOOL InitInstance() override {
    ++inits;
    return COleControlModule::InitInstance();
  }
  int ExitInstance() override {
    ++exits;
    return COleControlModule::ExitInstance();
  }
  void WinHelp(DWORD_PTR data, UINT cmd) override {
    helpData = data;
    helpCmd = cmd;
  }
  int inits = 0;
  int exits = 0;
  DWORD_PTR helpData = 99;
  UINT helpCmd = 99;
};

TEST(Module, ApplicationObjectStartAndEnd) {
  // The test builds its own application object and expects AfxGetApp to return it, which cannot be
  // checked when the executable already has one.
  if (AfxGetApp() != nullptr) GTEST_SKIP() << "the test executable has an application object";
  {
    // Lives in an inner block, so its destructor has run before the last check expects AfxGetApp
    // to return null again.
    CTestApp app;
    EXPECT_EQ(&app, AfxGetApp());
    ASSERT_TRUE(AfxModuleInit(GetModuleHandleA(nullptr)));
    EXPECT_EQ(1, app.inits);
    EXPECT_EQ(GetModuleHandleA(nullptr), app.m_hInstance);
    EXPECT_STREQ("test_platform_ole", app.m_pszExeName);
    EXPECT_STREQ("test_platform_ole", app.m_pszAppName);
    const std::string help = app.m_pszHelpFilePath;
    EXPECT_EQ(".hlp", help.substr(help.size() - 4));
    EXPECT_EQ(std::string::npos, help.find(".exe"));

    // Replacing a heap field keeps a copy of its own.
    char text[] = "C:\\x\\Demo49.chm";
    CWinApp::ReplaceString(app.m_pszHelpFilePath, text);
    // Changes the source buffer after the call; the field must still show the old text.
    text[0] = 'D';
    EXPECT_STREQ("C:\\x\\Demo49.chm", app.m_pszHelpFilePath);

    // The help command reaches the application's handler.
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(0u, app.helpData);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTENTS), app.helpCmd);

    AfxModuleTerm();
    EXPECT_EQ(1, app.exits);
  }
  EXPECT_EQ(nullptr, AfxGetApp());
}

TEST(Module, ManageStateNestsAndRestores) {
  AFX_MODULE_STATE other;
  EXPECT_EQ(AfxGetStaticModuleState(), AfxGetModuleState());
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(&other, AfxGetModuleState());
    {
      AFX_MANAGE_STATE(AfxGetStaticModuleState());
      EXPECT_EQ(AfxGetStaticModuleState(), AfxGetModuleState());
    }
    EXPECT_EQ(&other, AfxGetModuleState());
  }
  EXPECT_EQ(AfxGetStaticModuleState(), AfxGetModuleState());
}

std::string g_boxText;
UINT g_boxType = 0;
// Stands in for the real message box: it keeps the text and type and answers IDNO, so no window
// waits for a user.
int RecordBox(HWND, const char* text, const char*, UINT type) {
  g_boxText = text;
  g_boxType = type;
  return IDNO;
}

TEST(Module, MessageBoxSeam) {
  AFX_MESSAGEBOX_PROC previous = AfxSetMessageBoxProc(&RecordBox);
  EXPECT_EQ(IDNO, AfxMessageBox("question?", MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ("question?", g_boxText);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), g_boxType);
  // Puts the previous procedure back and checks that the recorder was the one installed until now.
  // Without this, later tests would go on using it.
  EXPECT_EQ(&RecordBox, AfxSetMessageBoxProc(previous));
}

}  // namespace
