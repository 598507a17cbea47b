// Tests of VPropertyPageWrapper, the module's page host, running modally
// from template 10000 of the English library with a page of an in-memory
// template: apply that the page refuses and apply that passes, cancel by
// Escape, help, the initial size, resizing with anchored buttons and the
// page area, the minimum size per dragged edge, the site's answers and the
// page's lifetime.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/PropertyPageWrapper.h"
#include "maps/locations/DialogDriver.h"
#include "platform/ole/Module.h"
#include "property_page_testing.h"

namespace {

using PageTesting::DialogTemplateBuilder;
using TestSupport::DialogDriver;
using Wrapper = VPropertyPageWrapper;

constexpr int kEdit = 100;
constexpr UINT kPageId = 9981;

// Counts what the frame asks of the page. The deletion count sits outside the object because it
// has to be read after the page is gone.
class HostedPage : public VOlePropertyPage {
 public:
  // The template is handed over in memory, so no resource with the id kPageId has to exist. The id
  // still matters: the help request carries it as its data.
  explicit HostedPage(int* deleted) : VOlePropertyPage(kPageId, 9982), m_deleted(deleted) {
    DialogTemplateBuilder b(DS_CONTROL | WS_CHILD, 160, 90);
    b.Add(kEdit, L"Edit", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12);
    SetDialogResource(b.Global());
  }
  // Writes through the test's pointer, so the counter must outlive the wrapper that deletes the
  // page. The tests declare it ahead of the wrapper's block for that reason.
  ~HostedPage() override { ++*m_deleted; }
  // Text that is no number fails this exchange, and the apply then stops before OnApply. The first
  // step of the refusal test relies on it.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, number); }
  BOOL OnHelp() override { return TRUE; }
  int OnApply() override {
    ++applies;
    return 1;
  }
  void OnCancel() override { ++cancels; }

  int number = 3;
  int applies = 0;
  int cancels = 0;

 private:
  int* m_deleted;
};

class RecordingOwner : public IPageHostOwner {
 public:
  void ShowHelp(uint32_t data, uint32_t command) override {
    help.push_back({data, command});
  }
  struct Request {
    uint32_t data, command;
  };
  std::vector<Request> help;
};

RECT WindowRectOf(HWND wnd) {
  RECT rc{};
  ::GetWindowRect(wnd, &rc);
  return rc;
}

int Height(const RECT& rc) { return rc.bottom - rc.top; }
int Width(const RECT& rc) { return rc.right - rc.left; }

// The page's window inside the frame (the one child dialog).
HWND PageWindow(HWND frame) { return ::FindWindowExA(frame, nullptr, "#32770", nullptr); }

class PageHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(language.Ok());
    // A baseline instead of an assumed zero: only locks added by the test itself count in
    // TearDown.
    locks = AfxOleGetLockCount();
  }
  // Runs after the test body's locals are destroyed, so wrapper and page should both have given
  // back their locks by now.
  void TearDown() override { EXPECT_EQ(AfxOleGetLockCount(), locks) << "a page outlived its frame"; }

  TestSupport::LanguageLibrary language;
  RecordingOwner owner;
  LONG locks = 0;
};

TEST_F(PageHostTest, RefusedApplyStaysOpenThenApplyHelpAndResizeWork) {
  int deleted = 0;
  auto* page = new HostedPage(&deleted);
  TestSupport::MessageBoxRecorder boxes;
  // Measurements are copied out while the dialog lives. Once DoModal returns, its window handles
  // can no longer be asked.
  struct Seen {
    RECT frame, apply, cancel, help, client, pageRect;
    int minWidth, minHeight;
    bool openAfterRefusal = false;
  } seen{};
  INT_PTR result = 0;
  {
    // The inner block ends the wrapper's life before the checks below, which expect the page to be
    // deleted together with it.
    Wrapper wrapper(&owner, page, 8210, 1);
    wrapper.SetMinTrackSize(200, 300);
    // The steps run in order within one modal run. The first click is refused, so the dialog is
    // still there for the second step; only the last click closes it.
    DialogDriver driver({
        [&](HWND dialog) {
          seen.frame = WindowRectOf(dialog);
          seen.minWidth = wrapper.GetMinTrackWidth();
          seen.minHeight = wrapper.GetMinTrackHeight();
          ::SetDlgItemTextA(PageWindow(dialog), kEdit, "not a number");
          DialogDriver::Click(dialog, Wrapper::kIdcApply);
        },
        [&](HWND dialog) {
          seen.openAfterRefusal = ::IsWindowVisible(dialog) != FALSE;
          ::SetDlgItemTextA(PageWindow(dialog), kEdit, "17");
          DialogDriver::Click(dialog, Wrapper::kIdcHelp);
        },
        [&](HWND dialog) {
          // Both rectangles are taken before the resize, because the check is on how far the
          // button moved and not on where it stands.
          const RECT before = WindowRectOf(dialog);
          const RECT apply = PageTesting::ChildRect(dialog, Wrapper::kIdcApply);
          ::SetWindowPos(dialog, nullptr, 0, 0, Width(before) + 100, Height(before) + 50,
                         SWP_NOMOVE | SWP_NOZORDER);
          seen.apply = PageTesting::ChildRect(dialog, Wrapper::kIdcApply);
          // Turns the new rectangle into the shift of each edge. Equal shifts of left and right,
          // and of top and bottom, mean the button moved without changing size.
          seen.apply.left -= apply.left;
          seen.apply.top -= apply.top;
          seen.apply.right -= apply.right;
          seen.apply.bottom -= apply.bottom;
          seen.cancel = PageTesting::ChildRect(dialog, Wrapper::kIdcCancel);
          seen.help = PageTesting::ChildRect(dialog, Wrapper::kIdcHelp);
          ::GetClientRect(dialog, &seen.client);
          // Screen coordinates at first; the mapping that follows brings them into the frame's
          // client area so that they compare with seen.client.
          seen.pageRect = WindowRectOf(PageWindow(dialog));
          ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&seen.pageRect), 2);
          DialogDriver::Click(dialog, Wrapper::kIdcApply);
        },
    });
    result = wrapper.DoModal();
    EXPECT_TRUE(driver.Finished());
    // Reading the page is valid only inside this block, while the wrapper still owns it.
    EXPECT_EQ(page->number, 17);
    EXPECT_EQ(page->applies, 1) << "the refused value never reached OnApply";
    EXPECT_EQ(page->cancels, 0);
    EXPECT_EQ(deleted, 0) << "the frame keeps the page until it goes itself";
  }
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(seen.openAfterRefusal);
  EXPECT_EQ(boxes.texts().size(), 1u) << "the refused value was reported once";
  ASSERT_EQ(owner.help.size(), 1u);
  EXPECT_EQ(owner.help[0].data, kPageId);
  EXPECT_EQ(owner.help[0].command, 1u);

  // The initial size: the page plus three button heights, and not below the
  // page area set before the run.
  const int h = Height(seen.cancel);
  EXPECT_GT(h, 0);
  EXPECT_GT(seen.minWidth, 100);
  EXPECT_EQ(Width(seen.frame), std::max(seen.minWidth, 200));
  // The minimum height includes three button heights, which come off before the comparison with
  // 300 and go back on after it. With h 20 and a minimum of 260, that is max(200, 300) + 60 = 360.
  EXPECT_EQ(Height(seen.frame), std::max(seen.minHeight - 3 * h, 300) + 3 * h);
  // Growing by 100 x 50 moves each button by (100, 50) and keeps its size.
  EXPECT_EQ(seen.apply.left, 100);
  EXPECT_EQ(seen.apply.top, 50);
  EXPECT_EQ(seen.apply.right, 100);
  EXPECT_EQ(seen.apply.bottom, 50);
  // The page fills the client area above the button strip.
  EXPECT_EQ(seen.pageRect.left, 0);
  EXPECT_EQ(seen.pageRect.top, 0);
  EXPECT_EQ(seen.pageRect.right, seen.client.right);
  // The strip is one button height plus 10 high, so the page ends that far above the client area's
  // bottom edge.
  EXPECT_EQ(seen.pageRect.bottom, seen.client.bottom - h - 10);
}

TEST_F(PageHostTest, EscapeCancelsThroughThePageAndTheSiteIsLetGo) {
  int deleted = 0;
  auto* page = new HostedPage(&deleted);
  INT_PTR result = 0;
  {
    Wrapper wrapper(&owner, page, 8210, 49);
    DialogDriver driver({
        [&](HWND dialog) {
          // The key is posted to the focused edit, not sent, so that it passes through the modal
          // message loop. A sent message would go straight to the edit's window procedure and skip
          // the loop's key handling.
          HWND edit = ::GetDlgItem(PageWindow(dialog), kEdit);
          ::SetFocus(edit);
          ::PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        },
    });
    result = wrapper.DoModal();
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(page->cancels, 1);
    EXPECT_EQ(page->applies, 0);
    EXPECT_FALSE(wrapper.IsPageActive()) << "the page went with the window";
  }
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(deleted, 1);
}

TEST_F(PageHostTest, APageThatCannotBeShownEndsTheFrameInsteadOfThrowing) {
  // A page whose template is nowhere: its activation fails.
  class Templateless : public VOlePropertyPage {
   public:
    Templateless() : VOlePropertyPage(9983, 9984) {}
    BOOL OnHelp() override { return FALSE; }
    int OnApply() override { return 1; }
  };
  INT_PTR result = 0;
  {
    Wrapper wrapper(&owner, new Templateless, 8210, 1);
    // No steps: nobody clicks anything, so DoModal returns only if the frame ends itself after the
    // failed activation.
    DialogDriver driver({});
    result = wrapper.DoModal();
    EXPECT_FALSE(wrapper.IsPageActive());
  }
  // -1 tells a frame that could not run from one the user cancelled, which answers IDCANCEL.
  EXPECT_EQ(result, -1);
}

TEST(PageHost, SizingKeepsTheMinimumByMovingTheDraggedEdge) {
  const RECT small{100, 100, 150, 130};  // 50 x 30, below 80 x 60
  // The rectangle lacks 30 in each direction. A dragged left or top edge moves out by 30, as in
  // 100 to 70; in a direction where neither edge is dragged, the right or bottom edge gives way,
  // as in 130 to 160.
  const struct {
    UINT edge;
    RECT expected;
  } cases[] = {
      {WMSZ_LEFT, {70, 100, 150, 160}},     {WMSZ_RIGHT, {100, 100, 180, 160}},
      {WMSZ_TOP, {100, 70, 180, 130}},      {WMSZ_BOTTOM, {100, 100, 180, 160}},
      {WMSZ_TOPLEFT, {70, 70, 150, 130}},   {WMSZ_TOPRIGHT, {100, 70, 180, 130}},
      {WMSZ_BOTTOMLEFT, {70, 100, 150, 160}}, {WMSZ_BOTTOMRIGHT, {100, 100, 180, 160}},
  };
  for (const auto& c : cases) {
    RECT r = small;
    Wrapper::LimitSizingRect(c.edge, &r, 80, 60);
    EXPECT_TRUE(::EqualRect(&r, &c.expected)) << "edge " << c.edge << ": " << r.left << ","
                                               << r.top << "," << r.right << "," << r.bottom;
  }
  // Large enough: nothing moves.
  RECT big{0, 0, 200, 200};
  Wrapper::LimitSizingRect(WMSZ_LEFT, &big, 80, 60);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.bottom, 200);
}

TEST(PageHost, SiteReportsTheLanguagesLocaleAndNoContainer) {
  // Languages 7 and 0 stand for values without an entry of their own: they get the same locale as
  // 49.
  const struct {
    uint32_t language;
    LCID locale;
  } cases[] = {{1, 1033}, {81, 1041}, {49, 1031}, {7, 1031}, {0, 1031}};
  for (const auto& c : cases) {
    Wrapper wrapper(nullptr, nullptr, 8210, c.language);
    // GetInterface adds no reference, so there is no matching Release.
    auto* site = static_cast<IPropertyPageSite*>(wrapper.GetInterface(&IID_IPropertyPageSite));
    ASSERT_NE(site, nullptr);
    LCID locale = 0;
    EXPECT_EQ(site->GetLocaleID(&locale), S_OK);
    EXPECT_EQ(locale, c.locale) << c.language;
    // A marker that is only compared, not dereferenced: the failing call must leave the caller's
    // pointer as it was.
    IUnknown* container = reinterpret_cast<IUnknown*>(0x1234);
    EXPECT_EQ(site->GetPageContainer(&container), E_FAIL);
    EXPECT_EQ(container, reinterpret_cast<IUnknown*>(0x1234));
    EXPECT_EQ(site->OnStatusChange(PROPPAGESTATUS_DIRTY), S_OK);
    // S_FALSE says the site did not take the key, which leaves Tab to the page's own handling.
    MSG msg{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_EQ(site->TranslateAccelerator(&msg), S_FALSE);
  }
}

}  // namespace
