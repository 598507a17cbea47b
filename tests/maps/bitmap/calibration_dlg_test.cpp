// Tests of VCalibrationDlg: the forgiving degree exchange (decimal comma,
// blanks, empty text, locale independence) and the three ways out of the
// dialog, driven through its template in the language library.
#include <windows.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "maps/bitmap/CalibrationDlg.h"
#include "maps/locations/DialogDriver.h"
#include "res/NavrelResource.h"

namespace {

using TestSupport::DialogDriver;

// Parsing reads as much of the text as forms a number. Blank text or a lone sign keeps the current
// value, while text without a number gives 0, so "abc" replaces 7.25 but "-" does not.
TEST(DegreesExchangeTest, ParsesForgivinglyAndFormatsWithFifteenDigits) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  // A comma locale must not change either direction.
  for (const char* locale : {"C", "German"}) {
    SCOPED_TRACE(locale);
    setlocale(LC_ALL, locale);
    struct Case {
      const char* text;
      double current;
      double expected;
    } cases[] = {
        {"9,5", 0.0, 9.5},
        {"  48.1234 ", 0.0, 48.1234},
        {"48,1234", 0.0, 48.1234},
        {"", 7.25, 7.25},
        {"-", 7.25, 7.25},
        {" + ", 7.25, 7.25},
        {"abc", 7.25, 0.0},
        {"-33.8688197", 0.0, -33.8688197},
        {"12.5xyz", 0.0, 12.5},
        {"1e2", 0.0, 100.0},
    };
    for (const Case& c : cases) {
      EXPECT_DOUBLE_EQ(ParseDegrees(c.text, c.current), c.expected) << "'" << c.text << "'";
    }
    EXPECT_STREQ(FormatDegrees(48.5), "48.5");
    EXPECT_STREQ(FormatDegrees(0.0), "0");
    EXPECT_STREQ(FormatDegrees(-33.8688197), "-33.8688197");
    // Fifteen significant digits, with trailing zeros dropped: 48.5 stays "48.5" and 0.0 becomes
    // "0".
    EXPECT_STREQ(FormatDegrees(1.0 / 3.0), "0.333333333333333");
  }
  setlocale(LC_ALL, saved.c_str());
}

// Only the help calls matter to these tests, so their ids are recorded and the other methods
// return neutral values.
class FakeSite : public ILocationMapSite {
 public:
  void ShowHelp(UINT helpId) override { helps.push_back(helpId); }
  bool MoveMap(int32_t, int32_t) override { return false; }
  CString GetModuleDirectory() const override { return CString(); }
  std::vector<UINT> helps;
};

class CalibrationDlgTest : public testing::Test {
 protected:
  // Stops the test before DoModal if the language library with the dialog template did not load.
  void SetUp() override { ASSERT_TRUE(language.Ok()); }
  TestSupport::LanguageLibrary language;
  TestSupport::MessageBoxRecorder boxes;
  TestSupport::TestParent parent;
  FakeSite site;
};

TEST_F(CalibrationDlgTest, OkTakesEditedPixelAndDegrees) {
  std::string shownX, shownLatitude;
  // DoModal blocks until the dialog closes, so the steps are prepared beforehand and run while it
  // is open. The strings they fill are declared outside, because the controls no longer exist
  // afterwards.
  DialogDriver driver({
      [&](HWND dlg) {
        shownX = DialogDriver::Text(dlg, IDC_CAL_X);
        shownLatitude = DialogDriver::Text(dlg, IDC_CAL_LATITUDE);
        SetDlgItemTextA(dlg, IDC_CAL_Y, "77");
        SetDlgItemTextA(dlg, IDC_CAL_LATITUDE, " 9,5 ");
        SetDlgItemTextA(dlg, IDC_CAL_LONGITUDE, "");
        // The Help button and the WM_HELP message must both reach the site with the dialog's id,
        // hence two equal entries at the end.
        DialogDriver::Click(dlg, IDHELP);
        SendMessageA(dlg, WM_HELP, 0, 0);
      },
      [&](HWND dlg) { DialogDriver::Click(dlg, IDOK); },
  });
  VCalibrationDlg dialog(&parent, &site, POINT{120, 45});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(shownX, "120");
  EXPECT_EQ(shownLatitude, "0");
  EXPECT_EQ(dialog.GetX(), 120);
  EXPECT_EQ(dialog.GetY(), 77);
  EXPECT_DOUBLE_EQ(dialog.GetLatitude(), 9.5);
  EXPECT_DOUBLE_EQ(dialog.GetLongitude(), 0.0);  // empty keeps 0.0
  EXPECT_EQ(site.helps, (std::vector<UINT>{IDD_CALIBRATION, IDD_CALIBRATION}));
}

// Only OK with valid fields takes values over. The end button has its own result code and, like
// Cancel, discards what was typed.
TEST_F(CalibrationDlgTest, EndButtonCancelAndBadPixel) {
  struct Case {
    const char* what;
    const char* pixel;
    int button;
    INT_PTR result;
    size_t messages;
  } cases[] = {
      {"end button", "12", IDC_CAL_END, VCalibrationDlg::kEndCalibration, 0},
      {"cancel", "12", IDCANCEL, IDCANCEL, 0},
      {"bad pixel, then cancel", "x1", IDOK, IDCANCEL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorded texts are shared by all cases and must be emptied for the count to belong to
    // this one.
    TestSupport::MessageBoxRecorder::texts().clear();
    std::vector<DialogDriver::Step> steps = {[&](HWND dlg) {
      SetDlgItemTextA(dlg, IDC_CAL_X, c.pixel);
      SetDlgItemTextA(dlg, IDC_CAL_LATITUDE, "48");
      DialogDriver::Click(dlg, c.button);
    }};
    // The refused OK leaves DoModal running, so a second step has to close the dialog or the test
    // would never return.
    if (c.button == IDOK) {
      steps.push_back([](HWND dlg) { DialogDriver::Click(dlg, IDCANCEL); });
    }
    DialogDriver driver(steps);
    VCalibrationDlg dialog(&parent, &site, POINT{1, 2});
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(TestSupport::MessageBoxRecorder::texts().size(), c.messages);
    // Nothing was taken over.
    EXPECT_EQ(dialog.GetX(), 1);
    EXPECT_DOUBLE_EQ(dialog.GetLatitude(), 0.0);
  }
}

}  // namespace
