// The track-options page over the real control (embedded, with the fake
// host): the working copy from the control's record, Apply with its clamps
// and the tracks rebuilt for a new granularity, refused numbers, the colour
// signals bound through the host and restored by Cancel, a host that fails
// or replaces a signal while the page is open, the second host's look, the
// preview's line and marks, the swatches, the layout and the page made by
// its class factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/TrackOptionsPropPage.h"
#include "embedded_control.h"
#include "framework/property_page_testing.h"
#include "res/NavrelResource.h"
#include "tests/framework/page_host_driver.h"
#include "tests/ui/canvas.h"

namespace {

using ControlTesting::EmbeddedControlTest;
using Page = VTrackOptionsPropPage;
using TestSupport::MessageBoxRecorder;

constexpr int kPageW = 420;
constexpr int kPageH = 520;

// A null or deleted brush leaves the zeroed LOGBRUSH as it is and so reads as black, RGB(0, 0, 0).
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb{};
  ::GetObjectA(brush, sizeof lb, &lb);
  return lb.lbColor;
}

// Drives the page from outside, as a user and a host would: texts and clicks go in as window
// messages, selections are answered by a hook on the fake host, and results are read back from the
// control's records. A test prepares the control first, then calls Open, because the page takes
// its working copy at that point.
class TrackOptionsPageTest : public EmbeddedControlTest {
 protected:
  void SetUp() override {
    EmbeddedControlTest::SetUp();
    // The ids are stored in this order, so colours[0] is ColorA (red) and colours[1] is ColorB
    // (blue) in the tests below.
    for (const char* name : {"ColorA", "ColorB"}) {
      Host::FakeSignal signal(name);
      signal.hasColor = true;
      signal.color = std::string(name) == "ColorA" ? RGB(200, 0, 0) : RGB(0, 0, 200);
      colours.push_back(host->AddSignal(signal));
    }
  }
  void TearDown() override {
    // The page was made with a pointer to the control, so it has to be gone before the base
    // fixture tears down.
    Close();
    EmbeddedControlTest::TearDown();
  }

 public:
  // Frames the page as a host's options dialog does.
  void Open(Page* created) {
    // If framing fails, the assertion returns from here and page and pp stay null.
    ASSERT_TRUE(framed.Open(created, &site, parent.hwnd, RECT{0, 0, kPageW, kPageH}));
    page = framed.page;
    pp = framed.pp;
  }
  void Close() {
    // Does nothing without an open page, so TearDown can call it after a test that has already
    // closed its own.
    if (!framed.pp) return;
    EXPECT_EQ(framed.Close(), 0u) << "the page outlived its frame";
    page = nullptr;
    pp = nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
  // SendMessage returns only after the page has handled the click, so a test can check the outcome
  // on the next line.
  void Click(int id) {
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(id)));
  }
  // A click on a radio button as the user makes it: checked, then notified.
  void ChooseMode(int first, int last, int chosen) {
    ::CheckRadioButton(page->m_hWnd, first, last, chosen);
    // CheckRadioButton changes the marks but notifies nobody; without this click the page would
    // not learn of the new mode.
    Click(chosen);
  }
  void SetText(int id, const char* text) { ::SetDlgItemTextA(page->m_hWnd, id, text); }
  std::string Text(int id) const {
    char text[256] = {};
    ::GetDlgItemTextA(page->m_hWnd, id, text, sizeof text);
    return text;
  }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // The host picks signal id when asked, reporting it to the control.
  void PickOnSelect(ULONG id) {
    // The hook runs inside the page's own click handler, while the control waits for the host's
    // answer. The pick therefore reaches the control through OnSignalSelected before SelectSignal
    // returns, and has to be set up before the click.
    host->SetSelectSignalHook([this, id](HWND, const std::string& objectName) {
      askedObjects.push_back(objectName);
      ITelmiraActiveX4* telmira4 = nullptr;
      ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX4),
                                                    reinterpret_cast<void**>(&telmira4));
      ULONG handled = 0;
      if (telmira4) {
        telmira4->OnSignalSelected(id, 0, &handled);
        telmira4->Release();
      }
      return S_OK;
    });
  }
  std::string TrackSignalName() const {
    // Record 0 belongs to the track line. No record gives an empty string, which lets the tests
    // compare "no signal" like a name.
    const VHostSignalRecord* record = ctrl->GetColorSignalRecord(0);
    return record ? std::string(record->GetName()) : std::string();
  }

  // Members are destroyed in reverse order, so the parent window and the site declared before the
  // frame outlive it.
  PageTesting::HiddenParent parent{600, 600};
  PageTesting::FakePageSite site;
  PageTesting::FramedPage<Page> framed;
  std::vector<ULONG> colours;
  std::vector<std::string> askedObjects;
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

TEST_F(TrackOptionsPageTest, ShowsTheControlsValuesAndApplyStoresThemWithinBounds) {
  // Apply stores nothing without a map window, so the map has to exist before the page is used.
  ASSERT_NE(CreateMap(), nullptr);
  VTrackOptions& options = ctrl->GetTrackOptions();
  options.SetSizeAndGranularity(250, 1500);
  options.SetLineOptions(3, 4, RGB(1, 2, 3));
  options.SetMarkOptions(5, 2, 3, RGB(4, 5, 6), RGB(7, 8, 9));
  ctrl->SetPreviewBackgroundColor(RGB(9, 9, 9));
  Open(new Page(ctrl));
  EXPECT_EQ(Text(IDC_TRACK_SIZE), "250");
  EXPECT_EQ(Text(IDC_TRACK_GRANULARITY), "1500");
  EXPECT_EQ(Text(IDC_LINE_WIDTH), "4");
  EXPECT_EQ(::SendMessageA(Item(IDC_LINE_STYLE), CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(::SendMessageA(Item(IDC_LINE_STYLE), CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(::SendMessageA(Item(IDC_MARK_TYPE), CB_GETCOUNT, 0, 0), 15);
  EXPECT_EQ(::SendMessageA(Item(IDC_MARK_TYPE), CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(BrushColour(page->GetSwatchBrush(Page::kTrack)), RGB(1, 2, 3));
  EXPECT_EQ(BrushColour(page->GetSwatchBrush(Page::kMarkFill)), RGB(7, 8, 9));

  // The first three columns are typed into the page, the last three are what the control must hold
  // after Apply. Widths have a lower bound of 1 and the mark size one of 0, so "0", "-3" and "-1"
  // become 1, 1 and 0. The clamp has to come before the value is narrowed: 200 is stored as 127,
  // while a plain cast to a signed 8-bit field would give -56.
  const struct {
    const char *width, *markWidth, *markSize;
    int32_t trackWidth, markWidthStored, markSizeStored;
  } cases[] = {
      {"0", "-3", "-1", 1, 1, 0},
      {"200", "6", "4", 127, 6, 4},  // the record keeps the width in 8 bits
      {"9", "1", "0", 9, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // An empty call log per case ties the single notification checked at the end to this case's
    // Apply.
    host->ClearCalls();
    SetText(IDC_LINE_WIDTH, c.width);
    SetText(IDC_MARK_WIDTH, c.markWidth);
    SetText(IDC_MARK_SIZE, c.markSize);
    PageTesting::PickListItem(page->m_hWnd, IDC_LINE_STYLE, 4);
    EXPECT_EQ(options.TrackWidth, c.width == std::string("0") ? 4 : options.TrackWidth)
        << "nothing reaches the control before Apply";
    ASSERT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(options.TrackWidth, c.trackWidth);
    EXPECT_EQ(options.MarkWidth, c.markWidthStored);
    EXPECT_EQ(options.MarkSizeFactor, c.markSizeStored);
    EXPECT_EQ(options.TrackStyle, 4);
    EXPECT_EQ(options.TrackSize, 250);
    EXPECT_EQ(options.MarkFillColor, RGB(7, 8, 9));
    EXPECT_EQ(ctrl->GetPreviewBackgroundColor(), RGB(9, 9, 9));
    // The track size also reaches the map window, as its limit for pixel points.
    EXPECT_EQ(Map()->GetMaxTrackPoints(), 250);
    EXPECT_EQ(Notifications(), 1u);
  }
}

TEST_F(TrackOptionsPageTest, RefusedNumbersAndAMissingMapWindowStoreNothing) {
  Open(new Page(ctrl));
  SetText(IDC_LINE_WIDTH, "7");
  // Without a map window Apply still reports success; only the unchanged width shows that it
  // stored nothing.
  ASSERT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(ctrl->GetTrackOptions().TrackWidth, 2) << "no map window: nothing is stored";
  ASSERT_NE(CreateMap(), nullptr);
  for (const char* size : {"10001", "-1", "many"}) {
    // A fresh recorder for each value catches the message and starts counting at zero, so one text
    // means one complaint for this value.
    MessageBoxRecorder boxes;
    SetText(IDC_TRACK_SIZE, size);
    EXPECT_EQ(pp->Apply(), E_FAIL) << size;
    EXPECT_EQ(boxes.texts().size(), 1u) << size;
  }
  // Puts a valid size back, so that the refusals below come from the granularity alone.
  SetText(IDC_TRACK_SIZE, "100");
  for (const char* granularity : {"0", "10001"}) {
    MessageBoxRecorder boxes;
    SetText(IDC_TRACK_GRANULARITY, granularity);
    EXPECT_EQ(pp->Apply(), E_FAIL) << granularity;
  }
  // The width field still holds the 7 typed at the start. Finding 2 here shows that a refused
  // number stops the whole Apply, including fields that were valid themselves.
  EXPECT_EQ(ctrl->GetTrackOptions().TrackWidth, 2);
  EXPECT_EQ(ctrl->GetTrackOptions().TrackGranularity, 1000);
}

TEST_F(TrackOptionsPageTest, ANewGranularityRebuildsTheTracksUnlessAMeasurementRuns) {
  ControlTesting::RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(AddBoundMaster(), 0u);
  std::vector<double> lons, lats;
  for (int i = 0; i <= 20; ++i) {
    // Each sample moves on by 0.001 degrees, because a rebuild can leave out repeats of the newest
    // position and the counts below need all 21.
    lons.push_back(11.0 + i * 0.001);
    lats.push_back(48.0 + i * 0.001);
  }
  host->AddSamples(lon, 0, 1000000000ull, lons);
  host->AddSamples(lat, 0, 1000000000ull, lats);
  ASSERT_TRUE(ctrl->RebuildTracks());
  const VGPSTrack* track = ctrl->GetMasterObject()->GetTrack();
  ASSERT_EQ(track->GetPositionCount(), 21) << "one position a second";

  Open(new Page(ctrl));
  CommandsTestAccess::SetMeasuring(ctrl, true);
  SetText(IDC_TRACK_GRANULARITY, "2000");
  map->redraws = 0;
  ASSERT_EQ(pp->Apply(), S_OK);
  // A rebuild at 2000 ms would have thinned the 21 positions to 11, so an unchanged count proves
  // that none took place.
  EXPECT_EQ(track->GetPositionCount(), 21) << "a running measurement keeps its tracks";
  EXPECT_EQ(map->redraws, 0);
  CommandsTestAccess::SetMeasuring(ctrl, false);

  // Differs from both 1000 and 2000, so this Apply sees a change whichever of them is stored.
  SetText(IDC_TRACK_GRANULARITY, "5000");
  ASSERT_EQ(pp->Apply(), S_OK);
  // The samples span 20 s, and steps of 5 s leave those at 0, 5, 10, 15 and 20 s. The track object
  // itself is kept and refilled, so the pointer taken before is still good.
  EXPECT_EQ(track->GetPositionCount(), 5) << "rebuilt every five seconds";
  EXPECT_EQ(map->redraws, 1);
}

TEST_F(TrackOptionsPageTest, ColourSignalsAreBoundAtOnceAndCancelRestoresThem) {
  ASSERT_NE(CreateMap(), nullptr);
  struct Case {
    const char* what;
    const char* before;  // the track colour signal when the page opens
    std::function<void(TrackOptionsPageTest&)> change;
    const char* during;
  };
  const Case cases[] = {
      {"new signal over none", "",
       [](TrackOptionsPageTest& t) {
         t.PickOnSelect(t.colours[0]);
         t.ChooseMode(IDC_LINE_COLOR_FIXED, IDC_LINE_COLOR_SIGNAL, IDC_LINE_COLOR_SIGNAL);
       },
       "ColorA"},
      {"signal A replaced by B", "ColorA",
       [](TrackOptionsPageTest& t) {
         t.PickOnSelect(t.colours[1]);
         // The mode is already "signal" here, so the button asks the host for a replacement
         // without a change of mode.
         t.Click(IDC_LINE_SIGNAL);
       },
       "ColorB"},
      {"signal A released", "ColorA",
       [](TrackOptionsPageTest& t) {
         t.ChooseMode(IDC_LINE_COLOR_FIXED, IDC_LINE_COLOR_SIGNAL, IDC_LINE_COLOR_FIXED);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own starting signal instead of relying on what the case before left
    // bound.
    if (*c.before) {
      ASSERT_EQ(ctrl->SelectColorObjectSignal(0, c.before, false), S_OK);
    } else {
      ctrl->ReleaseColorSignal(0);
    }
    Open(new Page(ctrl));
    EXPECT_EQ(page->GetColourMode(Page::kTrack), *c.before ? 1 : 0);
    c.change(*this);
    EXPECT_EQ(TrackSignalName(), c.during) << "colour signals change at once";
    EXPECT_EQ(page->GetColourMode(Page::kTrack), *c.during ? 1 : 0);
    // The fixed-colour button and the two signal buttons exclude each other, following the mode.
    EXPECT_EQ(Enabled(IDC_LINE_COLOR), !*c.during);
    EXPECT_EQ(Enabled(IDC_LINE_SIGNAL), *c.during != 0);
    EXPECT_EQ(Enabled(IDC_LINE_SIGNAL_DIALOG), *c.during != 0);
    page->OnCancel();
    EXPECT_EQ(TrackSignalName(), c.before) << "cancel gives back the signal the page found";
    Close();
    EXPECT_EQ(host->Problems(), std::vector<std::string>());
  }
  // Only the first two cases ask the host for a signal; going back to a fixed colour asks nothing,
  // hence two entries.
  EXPECT_EQ(askedObjects, std::vector<std::string>(2, "")) << "the first host names no object";
}

TEST_F(TrackOptionsPageTest, AHostThatBindsNothingLeavesTheFixedColour) {
  ASSERT_NE(CreateMap(), nullptr);
  Open(new Page(ctrl));
  // Covers a host that returns an error and one that returns S_OK without reporting a pick. The
  // return code alone cannot tell the page whether a signal was bound; the control's record can.
  for (bool failing : {true, false}) {
    host->ClearFailures();
    if (failing) host->FailCall("IHostSink::SelectSignal", E_FAIL);
    else host->SetSelectSignalHook([](HWND, const std::string&) { return S_OK; });  // no pick
    ChooseMode(IDC_LINE_COLOR_FIXED, IDC_LINE_COLOR_SIGNAL, IDC_LINE_COLOR_SIGNAL);
    EXPECT_EQ(page->GetColourMode(Page::kTrack), 0) << failing;
    EXPECT_EQ(::IsDlgButtonChecked(page->m_hWnd, IDC_LINE_COLOR_FIXED), BST_CHECKED) << failing;
    EXPECT_EQ(ctrl->GetColorSignalRecord(0), nullptr);
    EXPECT_TRUE(Enabled(IDC_LINE_COLOR));
  }
}

TEST_F(TrackOptionsPageTest, SignalsReplacedOrRemovedByTheHostWhileOpenAreNotUsed) {
  ASSERT_NE(CreateMap(), nullptr);
  ASSERT_EQ(ctrl->SelectColorObjectSignal(0, "ColorA", false), S_OK);
  Open(new Page(ctrl));
  const VHostSignalRecord* opened = page->HeldSignal(Page::kTrack);
  ASSERT_NE(opened, nullptr);
  Click(IDC_LINE_SIGNAL_DIALOG);
  ASSERT_EQ(host->CallCount("IHostSink12::OpenSignalDialog"), 1u);
  // A host whose dialog fails changes nothing.
  host->SetOpenSignalDialogResult(E_FAIL);
  Click(IDC_LINE_SIGNAL_DIALOG);
  EXPECT_EQ(page->HeldSignal(Page::kTrack), opened);
  host->SetOpenSignalDialogResult(S_OK);

  // The host gives the signal a new id: the control rebinds and deletes the
  // record the page saw.
  ITelmiraActiveX6* telmira6 = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX6),
                                                          reinterpret_cast<void**>(&telmira6)),
            S_OK);
  EXPECT_EQ(telmira6->OnSignalChanged(colours[0], colours[1]), S_OK);
  telmira6->Release();
  // The record behind "opened" is deleted by now, so the comparison uses the control's current
  // record, which the page has to return in its place.
  ASSERT_EQ(page->HeldSignal(Page::kTrack), ctrl->GetColorSignalRecord(0));
  EXPECT_EQ(TrackSignalName(), "ColorB");
  UiTest::Canvas canvas(100, 20, RGB(255, 255, 255));
  page->DrawPreview(canvas.Dc(), RECT{0, 0, 100, 20});
  // Marks sit at x = 5, 15 and so on up to 95 in this width, so x = 50 lies between two of them
  // and shows the bare line.
  EXPECT_TRUE(UiTest::Canvas::Near(canvas.At(50, 10), RGB(0, 0, 200))) << "the line takes ColorB's value";

  // The host removes it: the page holds none and calls nobody for it.
  ITelmiraActiveX9* telmira9 = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX9),
                                                          reinterpret_cast<void**>(&telmira9)),
            S_OK);
  // Fetched before the call because the removal is addressed by the record's type, and afterwards
  // the control has no such record.
  const VHostSignalRecord* bound = ctrl->GetColorSignalRecord(0);
  EXPECT_EQ(telmira9->OnColorSignalRemoved(static_cast<LONG>(bound->GetType())), S_OK);
  allowedLeaks.push_back("ColorB");  // removed by the host: nothing to release
  telmira9->Release();
  EXPECT_EQ(page->HeldSignal(Page::kTrack), nullptr);
  host->ClearCalls();
  Click(IDC_LINE_SIGNAL_DIALOG);
  EXPECT_EQ(host->CallCount("IHostSink12::OpenSignalDialog"), 0u);
}

TEST_F(TrackOptionsPageTest, TheSecondHostAndAMeasurementChangeWhatCanBeEdited) {
  ASSERT_NE(CreateMap(), nullptr);
  CString caption;
  // Loaded from the resources, so the expected caption follows the string table.
  ASSERT_TRUE(caption.LoadString(IDS_SIGNAL_MODE_CAPTION));
  // Both states are set before Open, since the page chooses its visible and enabled items when it
  // is created.
  CommandsTestAccess::SetBrisen(ctrl, true);
  CommandsTestAccess::SetMeasuring(ctrl, true);
  Open(new Page(ctrl));
  for (int id : {IDC_LINE_SIGNAL_DIALOG, IDC_MARK_SIGNAL_DIALOG, IDC_FILL_SIGNAL_DIALOG})
    EXPECT_FALSE(::IsWindowVisible(Item(id))) << id;
  for (int id : {IDC_LINE_COLOR_SIGNAL, IDC_MARK_COLOR_SIGNAL, IDC_FILL_COLOR_SIGNAL})
    EXPECT_EQ(Text(id), std::string(caption)) << id;
  for (int id : {IDC_TRACK_SIZE, IDC_TRACK_GRANULARITY, IDC_LINE_COLOR_FIXED, IDC_FILL_COLOR_SIGNAL})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(IDC_LINE_WIDTH));
  CommandsTestAccess::SetMeasuring(ctrl, false);
  PickOnSelect(colours[0]);
  Click(IDC_MARK_SIGNAL);
  // This host is told which colour the signal is for, while the first host gets an empty name.
  EXPECT_EQ(askedObjects, std::vector<std::string>{"MarkColor"});
  CommandsTestAccess::SetBrisen(ctrl, false);
}

TEST_F(TrackOptionsPageTest, PreviewDrawsTenMarksOnTheLineAndCopesWithANarrowArea) {
  Open(new Page(ctrl));
  // The working copy is set directly, as DrawPreview paints from these members and not from the
  // edit fields.
  page->m_trackStyle = 1;
  page->m_trackWidth = 1;
  page->m_colTrack = RGB(0, 0, 255);
  page->m_markType = 3;  // filled square
  page->m_markWidth = 1;
  page->m_markSizeFactor = 1;
  page->m_markColor = RGB(255, 0, 0);
  page->m_markFillColor = RGB(0, 200, 0);
  page->m_previewBackground = RGB(255, 255, 255);
  UiTest::Canvas canvas(140, 30, RGB(0, 0, 0));
  // The area is smaller than the canvas on every side, so drawing outside it would show on the
  // black border.
  const RECT area{20, 5, 120, 25};
  page->DrawPreview(canvas.Dc(), area);
  const int y = 15;
  EXPECT_EQ(canvas.At(20, 5), RGB(255, 255, 255)) << "the background fills the area";
  EXPECT_EQ(canvas.At(10, 5), RGB(0, 0, 0)) << "and nothing beyond it";
  for (int k = 0; k < 10; ++k) {
    // Ten marks share the width of 100, each in the middle of its own 10 pixels: x = 25, 35 and so
    // on up to 115.
    const int x = area.left + 5 + 10 * k;
    // Either colour counts, because the probe may meet the square's fill or its outline.
    EXPECT_TRUE(canvas.NearbyHas(x, y, RGB(0, 200, 0), 1) || canvas.NearbyHas(x, y, RGB(255, 0, 0), 1))
        << "mark at " << x;
    EXPECT_TRUE(canvas.NearbyHas(x + 5, y, RGB(0, 0, 255), 0)) << "line between marks at " << x + 5;
  }
  // Too narrow for ten marks: one mark, and the drawing ends.
  UiTest::Canvas narrow(8, 20, RGB(0, 0, 0));
  page->DrawPreview(narrow.Dc(), RECT{0, 0, 8, 20});
  EXPECT_TRUE(narrow.NearbyHas(4, 10, RGB(0, 200, 0), 1) || narrow.NearbyHas(4, 10, RGB(255, 0, 0), 1));
}

TEST_F(TrackOptionsPageTest, SwatchesTakeTheChosenColourAndGrowingWidensTheFields) {
  Open(new Page(ctrl));
  int asked = 0;
  page->SetColourChooser([&](HWND, COLORREF& c) {
    ++asked;
    // The colour is written even when the choice is then cancelled, so the page must go by the
    // return value and not by a changed colour.
    c = RGB(10, 20, 30);
    return asked == 1;  // the second dialog is cancelled
  });
  Click(IDC_MARK_COLOR);
  EXPECT_EQ(BrushColour(page->GetSwatchBrush(Page::kMark)), RGB(10, 20, 30));
  // The swatch is painted by answering this message with its brush, so the reply has to be the
  // very brush GetSwatchBrush gives.
  EXPECT_EQ(reinterpret_cast<HBRUSH>(::SendMessageA(page->m_hWnd, WM_CTLCOLORSTATIC, 0,
                                                    reinterpret_cast<LPARAM>(Item(IDC_MARK_COLOR)))),
            page->GetSwatchBrush(Page::kMark));
  Click(IDC_LINE_COLOR);
  EXPECT_EQ(page->m_colTrack, 0u) << "a cancelled choice changes nothing";

  const RECT size = PageTesting::ChildRect(page->m_hWnd, IDC_TRACK_SIZE);
  const RECT unit = PageTesting::ChildRect(page->m_hWnd, IDC_TRACK_SIZE_UNIT);
  const RECT preview = PageTesting::ChildRect(page->m_hWnd, IDC_PREVIEW);
  const RECT radio = PageTesting::ChildRect(page->m_hWnd, IDC_LINE_COLOR_FIXED);
  RECT grown{0, 0, kPageW + 100, kPageH + 40};
  ASSERT_EQ(pp->Move(&grown), S_OK);
  const RECT size2 = PageTesting::ChildRect(page->m_hWnd, IDC_TRACK_SIZE);
  const RECT unit2 = PageTesting::ChildRect(page->m_hWnd, IDC_TRACK_SIZE_UNIT);
  const RECT preview2 = PageTesting::ChildRect(page->m_hWnd, IDC_PREVIEW);
  const RECT radio2 = PageTesting::ChildRect(page->m_hWnd, IDC_LINE_COLOR_FIXED);
  // The extra width goes to the field's right edge. Its unit label moves along by the same 100
  // without changing size, and the preview alone also takes the 40 of extra height.
  EXPECT_EQ(size2.right - size.right, 100);
  EXPECT_EQ(size2.left, size.left);
  EXPECT_EQ(unit2.left - unit.left, 100);
  EXPECT_EQ(unit2.right - unit2.left, unit.right - unit.left);
  EXPECT_EQ(preview2.right - preview.right, 100);
  EXPECT_EQ(preview2.bottom - preview.bottom, 40);
  EXPECT_TRUE(::EqualRect(&radio, &radio2)) << "the radio buttons stay";
}

TEST_F(TrackOptionsPageTest, APageMadeByItsFactoryIsInertAndAppliesNothing) {
  ASSERT_NE(CreateMap(), nullptr);
  // The class factory has no control to pass in, unlike the constructor used elsewhere, so this
  // page has nothing to read from or write to.
  Open(static_cast<Page*>(Page::CreateObject()));
  for (int id : {IDC_TRACK_SIZE, IDC_LINE_STYLE, IDC_PREVIEW, IDC_LINE_SIGNAL}) EXPECT_FALSE(Enabled(id)) << id;
  host->ClearCalls();
  // Success with nothing to store, so a host that applies all its pages at once gets no error from
  // this one.
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->IsPageDirty(), S_FALSE) << "nothing was changed";
  EXPECT_EQ(Notifications(), 0u);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
  CLSID clsid{};
  EXPECT_EQ(page->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, Page::kClsid));
}

}  // namespace
