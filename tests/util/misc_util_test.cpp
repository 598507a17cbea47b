// Tests of the locale saver and the error report.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

#include "util/ErrorReport.h"
#include "util/LocaleSaver.h"

namespace {

TEST(VLocaleSaver, SetsTheSavedLocaleBack) {
  setlocale(LC_ALL, "C");
  // Filled beforehand to show that the call replaces the old content.
  std::string name = "stale";
  EXPECT_EQ(VLocaleSaver::GetCurrentLocale(name), "C");
  {
    VLocaleSaver saver;
    // The skip returns from the test, and the saver's destructor still runs on the way out.
    if (!setlocale(LC_ALL, "German")) GTEST_SKIP() << "no German locale";
    EXPECT_NE(VLocaleSaver::GetCurrentLocale(name), "C");
  }
  EXPECT_EQ(VLocaleSaver::GetCurrentLocale(name), "C");

  // Save takes the locale again.
  setlocale(LC_ALL, "German");
  {
    auto saver = std::make_unique<VLocaleSaver>();
    setlocale(LC_ALL, "C");
    // The constructor took the German locale; Save replaces it with "C", so the scope's end must
    // bring back "C" despite the switch to German after it.
    saver->Save();
    setlocale(LC_ALL, "German");
  }
  EXPECT_EQ(VLocaleSaver::GetCurrentLocale(name), "C");
  setlocale(LC_ALL, "C");
}

struct ShownBox {
  std::string text;
  // Differs from MB_OK, which is 0, so a box that was never shown can't pass the type check.
  UINT type = 0xFFFF;
  int calls = 0;
};
ShownBox g_box;

// Answers at once in place of a real message box, which would block the run until someone closed
// it.
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR, UINT type) {
  g_box.text = text ? text : "(null)";
  g_box.type = type;
  ++g_box.calls;
  return IDOK;
}

class ErrorReportTest : public testing::Test {
 protected:
  void SetUp() override {
    g_box = ShownBox();
    m_previous = SetErrorMessageBoxFunction(RecordBox);
  }
  // Puts back the function that SetUp replaced, so later tests don't report into g_box.
  void TearDown() override { SetErrorMessageBoxFunction(m_previous); }
  VMessageBoxFunction m_previous = nullptr;
};

TEST_F(ErrorReportTest, ShowsLocationAndThrowsOne) {
  try {
    ThrowWithLocation("Bad value", "file.cpp", 42);
    FAIL() << "no throw";
  } catch (int code) {
    EXPECT_EQ(code, 1);
  }
  EXPECT_EQ(g_box.calls, 1);
  EXPECT_EQ(g_box.text, "Bad value\nin file:file.cpp, line:42");
  EXPECT_EQ(g_box.type, static_cast<UINT>(MB_OK));
}

// The whole text is limited to 1023 characters, so a 2000-character message also pushes out the
// location. Null message and file name read as empty.
TEST_F(ErrorReportTest, LongMessagesAreCut) {
  const std::string longMessage(2000, 'm');
  EXPECT_THROW(ThrowWithLocation(longMessage.c_str(), "f.cpp", 1), int);
  EXPECT_EQ(g_box.text, std::string(1023, 'm'));
  EXPECT_THROW(ThrowWithLocation(nullptr, nullptr, -3), int);
  EXPECT_EQ(g_box.text, "\nin file:, line:-3");
}

}  // namespace
