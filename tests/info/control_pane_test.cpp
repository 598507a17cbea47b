// The info window in a real control embedded in a container with the fake
// host: made once with the map window, its place in the splitter (also for
// widths that do not fit), its rows following the objects and the cursor
// mode, the master switched from its row, the context menu over it, and the
// analysis between the two cursors read from the host's recording on the
// updater's thread.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "platform/OleTypes.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/EmbeddedControl.h"
#include "tests/support/VariantLines.h"

namespace {

constexpr ULONGLONG kStart = 1000000000ull;
constexpr ULONGLONG kStep = 100000000ull;

// A map without a picture: one pixel per micro-degree, placed where its
// window is.
class PaneMapWnd : public StubMapWnd {
 public:
  using StubMapWnd::StubMapWnd;
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
};
VMapWnd* MakePaneMap(IMapWndOwner* owner, const CString& directory) {
  return new PaneMapWnd(owner, directory);
}

class ControlPaneTest : public TestSupport::EmbeddedControlTest {
 protected:
  void SetUp() override {
    savedMaker = Maps::SetMapWndMaker(Maps::Bitmap, &MakePaneMap);
    ASSERT_NO_FATAL_FAILURE(EmbeddedControlTest::SetUp());
    telmira = Query<ITelmiraActiveX>();
    ASSERT_NE(telmira, nullptr);
    telmira8 = Query<ITelmiraActiveX8>();
    ASSERT_NE(telmira8, nullptr);
  }
  // Two objects moving east along 50 degrees, 1000 micro-degrees a sample.
  void PrepareHost(Host::FakeHost& fake) override {
    for (const char* name : {"CarLon", "CarLat", "BikeLon", "BikeLat"}) fake.AddSignal(Host::FakeSignal(name));
    std::vector<double> carLon, lat, bikeLon;
    for (int i = 0; i <= 50; ++i) {
      carLon.push_back(8.0 + i * 0.001);
      bikeLon.push_back(8.5 + i * 0.001);
      lat.push_back(50.0);
    }
    fake.AddSamples(fake.SignalId("CarLon"), kStart, kStep, carLon);
    fake.AddSamples(fake.SignalId("CarLat"), kStart, kStep, lat);
    fake.AddSamples(fake.SignalId("BikeLon"), kStart, kStep, bikeLon);
    fake.AddSamples(fake.SignalId("BikeLat"), kStart, kStep, lat);
  }
  void TearDown() override {
    if (telmira8) telmira8->Release();
    if (telmira) telmira->Release();
    EmbeddedControlTest::TearDown();
    Maps::SetMapWndMaker(Maps::Bitmap, savedMaker);
  }

  // The configuration, the two objects, the map window and the pane.
  void Restore(int infoWidth = 180, bool pane = true) {
    const std::string width = "DisplayInfoWidth=" + std::to_string(infoWidth);
    VARIANT config =
        TestSupport::LinesVariant({"Map=2", pane ? "DisplayInfo=1" : "DisplayInfo=0", width.c_str()}, CP_ACP);
    ASSERT_EQ(telmira->LoadConfiguration(config), S_OK);
    VariantClear(&config);
    ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
    car = Add({"DisplayName=Car", "Master=1", "GPS_x=CarLon", "GPS_y=CarLat"});
    bike = Add({"DisplayName=Bike", "GPS_x=BikeLon", "GPS_y=BikeLat"});
    if (pane) ctrl->BuildSplitter();
    Host::PumpFor(20);
  }
  ULONG Add(std::initializer_list<const char*> attributes) {
    VARIANT v = TestSupport::LinesVariant({attributes.begin(), attributes.end()}, CP_ACP);
    ULONG handle = 0;
    EXPECT_EQ(telmira8->AddGpsObject(v, 0, &handle), S_OK);
    VariantClear(&v);
    return handle;
  }
  VInfoWnd* Info() const { return ctrl->GetInfoWnd(); }
  RECT ScreenRect(CWnd* wnd) const {
    RECT r{};
    ::GetWindowRect(wnd->GetSafeHwnd(), &r);
    return r;
  }

  Maps::MapWndMaker savedMaker = nullptr;
  ITelmiraActiveX* telmira = nullptr;
  ITelmiraActiveX8* telmira8 = nullptr;
  ULONG car = 0, bike = 0;
};

TEST_F(ControlPaneTest, TheMapWindowBringsTheInfoWindowOnceAndThePaneShowsItLeftOfTheMap) {
  Restore(180);
  VInfoWnd* info = Info();
  ASSERT_NE(info, nullptr);
  char text[32] = {};
  GetWindowTextA(info->GetSafeHwnd(), text, sizeof(text));
  EXPECT_STREQ(text, "InfoWnd");
  EXPECT_EQ(info->GetDlgCtrlID(), 1001);
  EXPECT_NE(GetClassLongPtrA(info->GetSafeHwnd(), GCL_STYLE) & CS_DBLCLKS, 0u);
  // The pane: info column left with its width, the map right of it.
  ASSERT_TRUE(ctrl->IsInfoDisplayed());
  const RECT infoRect = ScreenRect(info);
  const RECT mapRect = ScreenRect(ctrl->GetMapWindow());
  RECT control{};
  GetWindowRect(ctrl->GetSafeHwnd(), &control);
  EXPECT_LE(infoRect.left - control.left, 6);
  EXPECT_EQ(infoRect.right - infoRect.left, 180);
  EXPECT_GE(mapRect.left, infoRect.right);
  EXPECT_EQ(mapRect.right - mapRect.left, 600 - 180 - 11);
  EXPECT_TRUE(IsWindowVisible(info->GetSafeHwnd()));
  EXPECT_FALSE(info->IsAnalysisSuspended());

  // A new map window keeps the info window; the rows follow the objects.
  const HWND before = info->GetSafeHwnd();
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  ctrl->BuildSplitter();
  EXPECT_EQ(Info()->GetSafeHwnd(), before);
  EXPECT_EQ(Info()->GetGpsRowCount(), 3) << "marker, Car, Bike";

  // Hiding the pane stops the analysis thread; showing it lets it run again.
  ctrl->DismantleSplitter();
  EXPECT_TRUE(Info()->IsAnalysisSuspended());
  EXPECT_TRUE(Info()->GetUpdater()->HasEnded());
  EXPECT_FALSE(IsWindowVisible(before));
  ctrl->BuildSplitter();
  EXPECT_FALSE(Info()->IsAnalysisSuspended());
  EXPECT_TRUE(IsWindowVisible(before));
}

TEST_F(ControlPaneTest, TheInfoCommandShowsAndHidesThePaneAndTellsTheHost) {
  Restore(180, false);
  ASSERT_NE(Info(), nullptr);
  ASSERT_FALSE(ctrl->IsInfoDisplayed());
  const HWND info = Info()->GetSafeHwnd();
  for (bool shown : {true, false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    host->ClearCalls();
    ctrl->SendMessage(WM_COMMAND, MAKEWPARAM(40003, 0), 0);
    EXPECT_EQ(ctrl->IsInfoDisplayed(), shown);
    EXPECT_EQ(IsWindowVisible(info) != FALSE, shown);
    EXPECT_EQ(Info()->IsAnalysisSuspended(), !shown);
    if (!shown) {
      EXPECT_TRUE(Info()->GetUpdater()->HasEnded()) << "the analysis rests";
    }
    EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 1u);
  }
  EXPECT_EQ(ScreenRect(Info()).right - ScreenRect(Info()).left, 180) << "the stored width again";
}

TEST_F(ControlPaneTest, InfoWidthsThatDoNotFitLeaveBothColumnsUsable) {
  for (int width : {0, -40, 5000}) {
    SCOPED_TRACE(width);
    Restore(width);
    ASSERT_NE(Info(), nullptr);
    const RECT infoRect = ScreenRect(Info());
    const RECT mapRect = ScreenRect(ctrl->GetMapWindow());
    EXPECT_GE(infoRect.right - infoRect.left, 0);
    EXPECT_LE(infoRect.right - infoRect.left, 600);
    EXPECT_GE(mapRect.right - mapRect.left, 0);
    ctrl->DismantleSplitter();
    EXPECT_GE(ctrl->GetDisplayInfoWidth(), 0);
    telmira8->RemoveGpsObject(car);
    telmira8->RemoveGpsObject(bike);
  }
}

TEST_F(ControlPaneTest, RowsFollowTheObjectsTheMasterAndTheCursorMode) {
  Restore();
  ASSERT_EQ(Info()->GetGpsRowCount(), 3);
  EXPECT_EQ(Info()->GetGpsRow(1)->GetButtonState(kButtonMaster), kStateOn);
  const ULONG third = Add({"DisplayName=Boat"});
  EXPECT_EQ(Info()->GetGpsRowCount(), 4);
  // The row's object is highlighted in the overlay; removing it clears that.
  ctrl->SetHighlightedGpsObject(Info()->GetGpsRow(3)->GetObject());
  telmira8->RemoveGpsObject(third);
  EXPECT_EQ(Info()->GetGpsRowCount(), 3);
  EXPECT_EQ(ctrl->GetHighlightedGpsObject(), nullptr);

  for (ULONG mode : {2u, 1u, 0u}) {
    EXPECT_EQ(telmira->SetCursorMode(mode), S_OK);
    EXPECT_EQ(Info()->GetMode(), static_cast<int32_t>(mode));
  }

  // The master button of Bike's row makes it the master and tells the host.
  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);
  Host::PumpFor(20);
  UpdateWindow(Info()->GetSafeHwnd());
  RedrawWindow(Info()->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  VGpsInfoObject* row = Info()->GetGpsRow(2);
  ASSERT_EQ(row->GetObject()->GetDisplayName(), CString("Bike"));
  POINT button{-1, -1};
  for (int y = row->GetRect().top; y < row->GetRect().bottom && button.x < 0; ++y)
    for (int x = 0; x < 180 && button.x < 0; ++x)
      if (row->HitTestButton(POINT{x, y}) == kButtonMaster) button = POINT{x + 8, y + 8};
  ASSERT_GE(button.x, 0);
  host->ClearCalls();
  Info()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(button.x, button.y));
  Info()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
  ASSERT_NE(ctrl->GetMasterObject(), nullptr);
  EXPECT_EQ(ctrl->GetMasterObject()->GetDisplayName(), CString("Bike"));
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 1u);
  EXPECT_EQ(Info()->GetGpsRow(2)->GetButtonState(kButtonMaster), kStateOn) << "rows rebuilt";
  EXPECT_EQ(Info()->GetGpsRow(1)->GetButtonState(kButtonMaster), kStateOff);
}

TEST_F(ControlPaneTest, TheContextMenuOverTheInfoWindowHasItsOwnEntries) {
  Restore();
  RECT infoRect = ScreenRect(Info());
  ASSERT_TRUE(SetCursorPos((infoRect.left + infoRect.right) / 2, (infoRect.top + infoRect.bottom) / 2));
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(telmira->GetContextMenu(&v), S_OK);
  LONG hi = -1;
  SafeArrayGetUBound(v.parray, 2, &hi);
  EXPECT_EQ(hi, 7) << "8 entries";
  LONG at[2] = {1, 7}, id = -1;
  ASSERT_EQ(SafeArrayGetElement(v.parray, at, &id), S_OK);
  EXPECT_EQ(id, 40027) << "the last one assigns the signals";
  VariantClear(&v);
  SetCursorPos(0, 0);
}

TEST_F(ControlPaneTest, TheAnalysisBetweenTheCursorsComesFromTheRecordingOnItsOwnThread) {
  Restore();
  ASSERT_EQ(telmira->SetCursorMode(2), S_OK);
  ASSERT_EQ(telmira->SetCursorTime(1, kStart + 40 * kStep), S_OK);
  ASSERT_EQ(telmira->SetCursorTime(2, kStart + 10 * kStep), S_OK);
  host->ClearCalls();
  VInfoWndUpdater* updater = Info()->GetUpdater();
  const uint32_t passes = updater->GetPassCount();
  // A paint of the control wakes the updater.
  RedrawWindow(ctrl->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (int i = 0; i < 3000 && updater->GetPassCount() == passes; ++i) Host::PumpFor(1);
  ASSERT_GT(updater->GetPassCount(), passes);

  const VAnalysisResults& results = Info()->GetResults();
  EXPECT_NEAR(results.elapsed.load(), 3.0, 1e-9);
  // 30 steps of 1000 micro-degrees along 50 degrees of latitude (each
  // position truncated to whole micro-degrees).
  const double segmentKm = 0.0715576021557;
  EXPECT_NEAR(results.trackLength.load(), 30 * segmentKm, 2e-4);
  EXPECT_NEAR(results.straight.load(), 30 * segmentKm, 2e-4) << "the master at 40, the marker at 10";
  // The recording was read by another thread than this one, and given back.
  bool otherThread = false;
  for (const Host::FakeHostCall& call : host->Calls())
    if (call.name == "IHostSink::OpenHistory") otherThread |= call.threadId != GetCurrentThreadId();
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(host->OpenReaderCount(), 0u);
}

}  // namespace
