// Tests of VWebPage over the fake document and script: arguments reach the
// page function in the order given, every failure gives VT_BOOL false, the
// document reference is held and given back, an answer that cannot be
// copied throws; and the readers of script answers for every variant type a
// script can hand back.
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fake_browser.h"
#include "maps/online/WebPage.h"

namespace {

using FakeBrowser::FakeHtmlDocument;
using FakeBrowser::FakeMapScript;

bool IsFailure(const Base::Variant& v) { return v.Type() == VT_BOOL && v->boolVal == VARIANT_FALSE; }

class WebPageTest : public testing::Test {
 protected:
  FakeMapScript script;
  FakeHtmlDocument document{&script};
};

TEST_F(WebPageTest, ArgumentsReachTheFunctionInTheOrderGiven) {
  VWebPage page;
  ASSERT_TRUE(page.SetDocument(&document));
  page.CallJScript("ZoomIn");
  page.CallJScript("SetMapTypeId", 3.0);
  page.CallJScript("Pan", 1.5, -2.0);
  page.CallJScript("SetCenter", 1.0, 2.0, 3.0);
  page.CallJScript("FitTrack", 48.0, 8.0, 47.0, 9.5);
  CArray<double, double> five;
  for (double d : {5.0, 4.0, 3.0, 2.0, 1.0}) five.Add(d);
  page.CallJScript("Resize", five);
  const std::vector<std::vector<double>> expected = {
      {}, {3.0}, {1.5, -2.0}, {1.0, 2.0, 3.0}, {48.0, 8.0, 47.0, 9.5}, {5.0, 4.0, 3.0, 2.0, 1.0}};
  ASSERT_EQ(script.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(script.calls[i].args, expected[i]) << i;
  EXPECT_EQ(script.lastLocale, static_cast<LCID>(LOCALE_SYSTEM_DEFAULT));
  // The answer comes back as the page gave it; a function without one gives empty.
  EXPECT_EQ(page.CallJScript("GetZoomLevel").Type(), VT_I4);
  EXPECT_EQ(page.CallJScript("ZoomOut").Type(), VT_EMPTY);
  const Base::Variant vendor = page.CallJScript("GetVendor");
  ASSERT_EQ(vendor.Type(), VT_BSTR);
  EXPECT_STREQ(vendor->bstrVal, L"Fake tiles");
}

TEST_F(WebPageTest, EveryFailureGivesFalse) {
  VWebPage none;
  EXPECT_TRUE(IsFailure(none.CallJScript("GetZoomLevel")));  // before any page

  FakeHtmlDocument noScript(nullptr);
  VWebPage page;
  ASSERT_TRUE(page.SetDocument(&noScript));
  IDispatch* out = reinterpret_cast<IDispatch*>(1);
  EXPECT_FALSE(page.GetJScript(&out));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(IsFailure(page.CallJScript("GetZoomLevel")));

  ASSERT_TRUE(page.SetDocument(&document));
  script.missing["GetVendor"] = true;
  EXPECT_TRUE(IsFailure(page.CallJScript("GetVendor")));        // the page lacks it
  EXPECT_TRUE(IsFailure(page.CallJScript("NoSuchFunction")));
  script.Fail("GetCenterLng", DISP_E_EXCEPTION);                // the script threw
  EXPECT_TRUE(IsFailure(page.CallJScript("GetCenterLng")));
  EXPECT_EQ(script.CallsOf("GetCenterLng").size(), 1u);
}

TEST_F(WebPageTest, HoldsOneDocumentReferenceAndGivesItBack) {
  FakeMapScript otherScript;
  FakeHtmlDocument other(&otherScript);
  {
    VWebPage page;
    ASSERT_TRUE(page.SetDocument(&document));
    EXPECT_EQ(document.refs, 2u);
    // A second load replaces the document and lets the first one go.
    ASSERT_TRUE(page.SetDocument(&other));
    EXPECT_EQ(document.refs, 1u);
    EXPECT_EQ(other.refs, 2u);
    page.CallJScript("ZoomIn");
    EXPECT_EQ(otherScript.calls.size(), 1u);
    EXPECT_EQ(otherScript.refs, 1u) << "the script object goes after each call";
    // Null or no HTML document: nothing held.
    other.asDocument2 = false;
    EXPECT_FALSE(page.SetDocument(&other));
    EXPECT_EQ(other.refs, 1u);
    EXPECT_FALSE(page.SetDocument(nullptr));
    EXPECT_FALSE(page.HasDocument());
    EXPECT_TRUE(page.SetDocument(&document));
  }
  EXPECT_EQ(document.refs, 1u);
}

TEST_F(WebPageTest, AnAnswerThatCannotBeCopiedThrows) {
  VWebPage page;
  ASSERT_TRUE(page.SetDocument(&document));
  Base::Variant broken;
  broken->vt = 0x7FFF;  // no such variant type
  script.Program("GetLeftBound", std::move(broken));
  EXPECT_THROW(page.CallJScript("GetLeftBound"), VScriptResultError);
}

TEST(ScriptAnswer, NumbersOfEveryTypeAndNothingElse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    VARTYPE vt;
    double value;
    bool number;
  } cases[] = {
      {VT_I4, 9.0, true},          // whole numbers come from a script as integers
      {VT_R8, 8.25, true},
      {VT_R4, 0.5, true},
      {VT_I2, -3.0, true},
      {VT_UI1, 200.0, true},
      {VT_I8, 1e12, true},
      {VT_R8, nan, false},
      {VT_R8, std::numeric_limits<double>::infinity(), false},
      {VT_BOOL, 1.0, false},       // the failure answer
      {VT_EMPTY, 0.0, false},
      {VT_NULL, 0.0, false},
  };
  for (const Case& c : cases) {
    Base::Variant v(c.value);
    if (c.vt != VT_R8) {
      ASSERT_EQ(VariantChangeType(v.Get(), v.Get(), 0, c.vt), S_OK) << c.vt;
    }
    double out = -1.0;
    EXPECT_EQ(Maps::ScriptNumber(*v.Get(), &out), c.number) << c.vt << " " << c.value;
    if (c.number) {
      EXPECT_DOUBLE_EQ(out, c.value) << c.vt;
    }
  }
  Base::Variant text(Base::Bstr(L"12"));
  double out = -1.0;
  EXPECT_FALSE(Maps::ScriptNumber(*text.Get(), &out)) << "a text is no number, even one of digits";
  EXPECT_EQ(out, -1.0);

  // Degrees to micro-degrees, within the 32-bit range only.
  const struct {
    double degrees;
    bool ok;
    double micro;
  } degrees[] = {{9, true, 9e6}, {-180.5, true, -180.5e6}, {2147.48, true, 2147.48e6},
                 {2147.49, false, 0}, {-3000, false, 0}};
  for (const auto& d : degrees) {
    double micro = 0.0;
    EXPECT_EQ(Maps::ScriptMicroDegrees(*Base::Variant(d.degrees).Get(), &micro), d.ok) << d.degrees;
    if (d.ok) {
      EXPECT_DOUBLE_EQ(micro, d.micro);
    }
  }
  CString s;
  EXPECT_TRUE(Maps::ScriptText(*text.Get(), &s));
  EXPECT_STREQ(s, "12");
  EXPECT_FALSE(Maps::ScriptText(*Base::Variant(1.0).Get(), &s));
}

}  // namespace
