// The control object as a COM object: identity, defaults, framework answers
// and its release.
#include <gtest/gtest.h>

#include "control/NavrelApp.h"
#include "control/NavrelCtrl.h"
#include "platform/ComPtr.h"

namespace {

// Checks a control that has no host: its default values, its answers to framework queries and its
// handling of host directories. The fixture enters OLE and notes the module's lock count before a
// test, then compares the count in TearDown before leaving OLE. Each test must therefore give back
// every reference it took, and ends by expecting ExternalRelease to answer 0.
class NavrelCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    locksBefore_ = AfxOleGetLockCount();
  }
  void TearDown() override {
    EXPECT_EQ(AfxOleGetLockCount(), locksBefore_) << "an object or lock was left alive";
    OleUninitialize();
  }
  LONG locksBefore_ = 0;
};

TEST_F(NavrelCtrlTest, FreshControlHasItsDefaults) {
  auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(ctrl->GetLanguageCode(), 49);
  EXPECT_EQ(ctrl->GetLanguage(), 1u);  // the base's copy until the host sets one
  EXPECT_STREQ(ctrl->GetTitle(), "GPS");
  EXPECT_EQ(ctrl->GetMapType(), Maps::None);
  EXPECT_EQ(ctrl->GetZoomLevel(), -1);
  EXPECT_TRUE(ctrl->IsTrackDisplayed());
  EXPECT_FALSE(ctrl->IsInfoDisplayed());
  EXPECT_FALSE(ctrl->IsMeasurementRunning());
  EXPECT_EQ(ctrl->GetPreviewBackgroundColor(), 0xBEFFFFu);
  EXPECT_TRUE(ctrl->GetModuleDirectory().IsEmpty()) << "no window yet";
  EXPECT_EQ(ctrl->GetMapWindow(), nullptr);
  EXPECT_FALSE(ctrl->IsTextHidden(0, 0.0));
  EXPECT_EQ(ctrl->GetCursorMode(), 0u);
  EXPECT_EQ(ctrl->ExternalRelease(), 0u);
}

TEST_F(NavrelCtrlTest, AnswersTheFrameworkQuestions) {
  auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  ASSERT_NE(ctrl, nullptr);
  CLSID clsid{};
  EXPECT_EQ(ctrl->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kNavrelCtrlClsid));
  EXPECT_EQ(ctrl->GetMiscStatus(), 0x20191u);
  EXPECT_EQ(ctrl->GetUserTypeNameID(), 8001u);
  ULONG pages = 0;
  const CLSID* ids = ctrl->GetPropPageIDs(pages);
  // An ASSERT, because ids[0] is read next and a count of 0 would leave nothing there to read.
  ASSERT_EQ(pages, 1u);
  EXPECT_TRUE(IsEqualCLSID(ids[0], kNavrelPropPageClsid));

  Base::ComPtr<IOleObject> oleObject;
  ASSERT_EQ(ctrl->ExternalQueryInterface(&IID_IOleObject, reinterpret_cast<void**>(&oleObject)), S_OK);
  DWORD misc = 0;
  EXPECT_EQ(oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
  EXPECT_EQ(misc, 0x20191u);
  // The interface pointer holds a reference of its own, so it has to go first; otherwise the
  // release below would not reach 0.
  oleObject.Reset();
  EXPECT_EQ(ctrl->ExternalRelease(), 0u);
}

TEST_F(NavrelCtrlTest, HostDirectoriesByKind) {
  auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  ASSERT_NE(ctrl, nullptr);
  EXPECT_TRUE(ctrl->SetHostDirectory("C:\\d0\\", 0));
  EXPECT_TRUE(ctrl->SetHostDirectory("C:\\d1\\", 1));
  EXPECT_TRUE(ctrl->SetHostDirectory("C:\\d3\\", 3));
  EXPECT_TRUE(ctrl->SetHostDirectory("C:\\d2\\", 2));  // accepted, not kept
  // 4 is the first value past the accepted kinds 0 to 3. The getters below show that neither this
  // call nor kind 2 replaced a directory stored earlier.
  EXPECT_FALSE(ctrl->SetHostDirectory("C:\\d4\\", 4));
  EXPECT_STREQ(ctrl->GetHostDirectory(), "C:\\d0\\");
  EXPECT_STREQ(ctrl->GetHostDirectory1(), "C:\\d1\\");
  EXPECT_STREQ(ctrl->GetHostDirectory3(), "C:\\d3\\");
  EXPECT_FALSE(ctrl->IsOwnWindow(nullptr));
  EXPECT_EQ(ctrl->ExternalRelease(), 0u);
}

}  // namespace
