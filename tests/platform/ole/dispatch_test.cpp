// CDispatchDriver against the test control's dispatch interface: argument
// order and types, property puts, by-reference outputs, failures with their
// exception records, conversions of results and name lookup.
#include "platform/ole/Dispatch.h"

#include <gtest/gtest.h>

#include <functional>

#include "AxTestControl.h"

namespace {

using Base::AutomationError;
using Base::DispArg;
using Base::DispResult;

// Gives each test a fresh control with a driver attached to it. The fixture holds the creator's
// reference in control while the driver holds its own, so tests can look at the control's state
// directly and at the same time call it through IDispatch.
class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(nullptr);
    control = new AxTest::Control();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    driver.AttachDispatch(dispatch);
    // The driver now holds the object by itself, so the reference that QueryInterface handed out
    // goes back. If it stayed, the count checked in TearDown would end at 1 instead of 0.
    dispatch->Release();
  }
  void TearDown() override {
    // The order matters: the driver lets go first, so that the control's Release drops the last
    // reference and returns 0. A driver call that leaked a reference shows up here. OLE is closed
    // last, when no COM object of the test is left.
    driver.ReleaseDispatch();
    EXPECT_EQ(0u, control->Release());
    OleUninitialize();
  }

  std::wstring Text(const DispResult& r) { return r.WideString(); }

  AxTest::Control* control = nullptr;
  CDispatchDriver driver;
};

TEST_F(DispatchTest, ArgumentsArriveInCallOrderWithTheirTypes) {
  struct Case {
    const char* what;
    std::function<DispResult(const CDispatchDriver&)> call;
    const wchar_t* received;
  };
  // The control answers with one piece per argument, a type letter followed by the value, joined
  // by bars. So 1, 2.5, L"x", true gives l1, d2.5, bx and t1, while int16_t -5 gives s-5 and 0.5f
  // gives f0.5. Since DISPPARAMS stores arguments last to first, a driver that forgot to reverse
  // them would produce the pieces backwards.
  const Case cases[] = {
      {"four mixed", [](const CDispatchDriver& d) { return d.Call(AxTest::kCombine, 1, 2.5, L"x", true); },
       L"l1|d2.5|bx|t1"},
      {"short, long, float, ANSI text",
       [](const CDispatchDriver& d) {
         return d.Call(AxTest::kCombine, int16_t{-5}, 70000L, 0.5f, "ansi", CString("cs"));
       },
       L"s-5|l70000|f0.5|bansi|bcs"},
      {"an object", [](const CDispatchDriver& d) { return d.Call(AxTest::kCombine, d.GetDispatch()); }, L"o"},
      {"none", [](const CDispatchDriver& d) { return d.Call(AxTest::kCombine); }, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DispResult r = c.call(driver);
    ASSERT_EQ(S_OK, r.hr);
    EXPECT_EQ(c.received, Text(r));
  }
}

TEST_F(DispatchTest, PropertyPutNamesItsValueAndGetReadsIt) {
  ASSERT_EQ(S_OK, driver.PutProperty(AxTest::kZoom, 7).hr);
  EXPECT_EQ(7, control->zoom);
  EXPECT_EQ(7, driver.GetProperty(AxTest::kZoom).Int32());
  // The control checks the type; its argument index comes back in call order.
  const DispResult wrong = driver.PutProperty(AxTest::kZoom, L"seven");
  EXPECT_EQ(DISP_E_TYPEMISMATCH, wrong.hr);
  EXPECT_EQ(0, wrong.argError);
  EXPECT_EQ(7, control->zoom);
}

TEST_F(DispatchTest, ByReferenceArgumentsComeBackWritten) {
  // All four start at -1, which is none of the expected values, so each check proves a write. The
  // four results differ from each other, so two swapped references would be noticed too.
  int32_t left = -1, top = -1, right = -1, bottom = -1;
  ASSERT_EQ(S_OK, driver.Call(AxTest::kBounds, DispArg::Ref(&left), DispArg::Ref(&top), DispArg::Ref(&right),
                              DispArg::Ref(&bottom)).hr);
  EXPECT_EQ(10, left);
  EXPECT_EQ(40, top);
  EXPECT_EQ(30, right);
  EXPECT_EQ(20, bottom);

  // The string starts with content, so the call has to replace an existing BSTR and not just fill
  // an empty one.
  Base::Bstr folder(L"old");
  ASSERT_EQ(S_OK, driver.Call(AxTest::kFolder, DispArg::Ref(&folder)).hr);
  EXPECT_STREQ(L"C:\\Maps\\", folder.Get());
}

TEST_F(DispatchTest, FailuresComeBackAsResultsAndThrowOnlyWhenRead) {
  // Targets for the three valid references of the type mismatch case. Its fourth argument is a
  // plain 5 instead of a reference; IDispatch counts it as element 0 of the reversed array, and
  // the driver reports 4 - 1 - 0 = 3, its index in call order.
  int32_t a = 0, b = 0, c = 0;
  struct Case {
    const char* what;
    std::function<DispResult()> call;
    HRESULT hr;
    const wchar_t* description;
    int argError;
  };
  const Case cases[] = {
      {"exception, record filled late", [&] { return driver.Call(AxTest::kFail, 1); }, DISP_E_EXCEPTION,
       L"No map is open", -1},
      {"unknown member", [&] { return driver.Call(4242); }, DISP_E_MEMBERNOTFOUND, L"", -1},
      {"fourth argument of the wrong type",
       [&] { return driver.Call(AxTest::kBounds, DispArg::Ref(&a), DispArg::Ref(&b), DispArg::Ref(&c), 5); },
       DISP_E_TYPEMISMATCH, L"", 3},
      {"no object", [] { return CDispatchDriver().Call(AxTest::kCombine); }, E_POINTER, L"", -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const DispResult r = k.call();
    EXPECT_EQ(k.hr, r.hr);
    EXPECT_FALSE(r);
    EXPECT_EQ(k.description, r.description);
    EXPECT_EQ(k.argError, r.argError);
    EXPECT_EQ(VT_EMPTY, r.value.Type());
    // A failed result stays quiet until a value is read from it; then the exception must carry the
    // same code and description as the result.
    try {
      r.Int32();
      ADD_FAILURE() << "reading a failed result must throw";
    } catch (const AutomationError& e) {
      EXPECT_EQ(k.hr, e.hr);
      EXPECT_EQ(k.description, e.description);
    }
  }
  const DispResult failed = driver.Call(AxTest::kFail);
  EXPECT_EQ(E_INVALIDARG, failed.scode);
  EXPECT_EQ(L"FakeMap", failed.source);
}

TEST_F(DispatchTest, ResultsConvertOrThrow) {
  EXPECT_DOUBLE_EQ(12.5, driver.Call(AxTest::kEcho, L"12.5").Double());
  EXPECT_EQ(-3, driver.Call(AxTest::kEcho, -3.0).Int32());
  EXPECT_EQ(42, driver.Call(AxTest::kEcho, 42).Int16());
  EXPECT_TRUE(driver.Call(AxTest::kEcho, 1).Bool());
  EXPECT_EQ(CString("7"), driver.Call(AxTest::kEcho, 7).String());
  // An object passed through comes back as the same pointer. With no argument the echoed result is
  // empty, and reading that as an object gives null instead of throwing.
  EXPECT_EQ(driver.GetDispatch(), driver.Call(AxTest::kEcho, driver.GetDispatch()).Dispatch().Get());
  EXPECT_EQ(nullptr, driver.Call(AxTest::kEcho).Dispatch().Get());

  struct Case {
    const char* what;
    std::function<void()> read;
    HRESULT hr;
  };
  const Case cases[] = {
      {"text as a number", [&] { driver.Call(AxTest::kEcho, L"abc").Int32(); }, DISP_E_TYPEMISMATCH},
      {"too large for 16 bits", [&] { driver.Call(AxTest::kEcho, 70000).Int16(); }, DISP_E_OVERFLOW},
      {"a number as an object", [&] { driver.Call(AxTest::kEcho, 5).Dispatch(); }, DISP_E_TYPEMISMATCH},
      {"a result by reference through a null pointer",
       [&] {
         // Rewrites the returned VARIANT by hand into a reference to a long whose pointer is null.
         // The conversion has to report E_INVALIDARG instead of following the pointer.
         DispResult result = driver.Call(AxTest::kEcho, 5);
         result.value->vt = VT_BYREF | VT_I4;
         result.value->plVal = nullptr;
         result.Int32();
       },
       E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      ADD_FAILURE() << "expected an AutomationError";
    } catch (const AutomationError& e) {
      EXPECT_EQ(c.hr, e.hr);
      EXPECT_EQ(AxTest::kEcho, e.dispid);
    }
  }
}

TEST_F(DispatchTest, NamesAreLookedUpOnceAndUnknownOnesFail) {
  DISPID id = 0;
  EXPECT_EQ(S_OK, driver.GetIdOfName(L"Zoom", &id));
  EXPECT_EQ(AxTest::kZoom, id);
  // The second lookup must be answered without asking the control: its call log still holds one
  // GetIDsOfNames entry for this name afterwards.
  EXPECT_EQ(S_OK, driver.GetIdOfName(L"Zoom", &id));
  EXPECT_EQ(1u, control->CallsStartingWith("GetIDsOfNames Zoom").size());

  // Reset so that DISPID_UNKNOWN below can only come from the failing lookup, not from the earlier
  // success.
  id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, driver.GetIdOfName(L"Nope", &id));
  EXPECT_EQ(DISPID_UNKNOWN, id);

  EXPECT_EQ(L"l3|l4", Text(driver.CallByName(L"combine", 3, 4)));
  EXPECT_EQ(S_OK, driver.PutPropertyByName(L"Zoom", 9).hr);
  EXPECT_EQ(9, driver.GetPropertyByName(L"Zoom").Int32());
  EXPECT_EQ(DISP_E_UNKNOWNNAME, driver.CallByName(L"Nope", 1).hr);
}

}  // namespace
