// The graphic objects' configuration page with the real control: the last
// of the host's option pages, made after the mapping file's sources were
// written; run in the module's page host its Apply reloads the control's
// objects and selection, a template that cannot be read leaves them as they
// were, Cancel changes nothing; made by its class factory it stands alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/ConfigFigraObjectPropPage.h"
#include "figra_fixture.h"
#include "res/NavrelResource.h"
#include "tests/framework/page_host_driver.h"
#include "tests/framework/property_page_testing.h"

namespace {

using ControlTesting::FigraControlTest;

// Runs the graphic objects' page both through the control's option page interface, with a hidden
// parent and a fake site, and through the module's page host. RunPage hands the live window and
// the page object to an edit callback, then presses the given button and returns the host's
// result. The tests write a mapping file, change the page's fields as plain text and compare the
// names shown, the selection and the file name with what was there before. The last test passes no
// control at all to the page.
class FigraPageTest : public FigraControlTest {
 protected:
  // The page in the module's page host: edit, then apply and close or cancel.
  INT_PTR RunPage(const std::function<void(HWND page, VConfigFigraObjectPropPage& object)>& edit, int button) {
    auto* page = new VConfigFigraObjectPropPage(ctrl);
    bool finished = false;
    const INT_PTR result = PageTesting::RunInPageHost(page, [&](HWND wnd) { edit(wnd, *page); }, button, &finished);
    EXPECT_TRUE(finished);
    return result;
  }
  static void Type(HWND page, int id, const char* text) { ::SetWindowTextA(::GetDlgItem(page, id), text); }
};

TEST_F(FigraPageTest, TheHostsOptionPagesEndWithTheGraphicObjectsPageOnTheMappingFile) {
  Host::FakeSignal lat("DEVICE:Old:Lat");
  // The file names DEVICE:Old while the signal's properties say NewBus, so the two can be told
  // apart later. The source "gps" with SOURCE=DEVICE:Old and the object's "gps:Lat" together give
  // the signal name DEVICE:Old:Lat, which is why the fake signal carries it.
  lat.properties = {{0x30018, "NewBus"}, {0x30021, "NewBus"}};
  host->AddSignal(lat);
  const std::string path =
      UseMappingFile({{2, "A", 1, {"X1=FIGRA_SOURCE:gps:Lat"}}}, "1", {{"NAME=gps", "COMMENT=", "SOURCE=DEVICE:Old"}});
  auto* t9 = static_cast<ITelmiraActiveX9*>(ctrl->GetInterface(&IID_ITelmiraActiveX9));
  VARIANT ids;
  VariantInit(&ids);
  ULONG start = 0;
  ASSERT_EQ(t9->CreateOptionPages(&ids, &start), S_OK);
  LONG high = -1;
  // The upper bound is itself the index of the last element, so it is passed on unchanged to read
  // the last page id. The id must be read before VariantClear frees the array.
  SafeArrayGetUBound(ids.parray, 1, &high);
  UINT last = 0;
  SafeArrayGetElement(ids.parray, &high, &last);
  VariantClear(&ids);
  EXPECT_EQ(last, VConfigFigraObjectPropPage::kIddPage);
  // The objects' current sources went into the file before the page read it.
  EXPECT_NE(ControlTesting::ReadWholeFile(path).find("SOURCE=DEVICE:NewBus\r\n"), std::string::npos);

  IPropertyPage* pp = nullptr;
  ASSERT_EQ(t9->GetOptionPage(VConfigFigraObjectPropPage::kIddPage, &pp), S_OK);
  ASSERT_NE(pp, nullptr);
  PageTesting::HiddenParent parent;
  PageTesting::FakePageSite site;
  RECT rect{0, 0, 500, 360};
  // A property page needs its site before Activate. At the end the order is reversed, so the page
  // has let go of the site and the parent window before these locals are destroyed.
  ASSERT_EQ(pp->SetPageSite(&site), S_OK);
  ASSERT_EQ(pp->Activate(parent.hwnd, &rect, TRUE), S_OK);
  HWND page = ::GetWindow(parent.hwnd, GW_CHILD);
  EXPECT_EQ(TestSupport::DialogDriver::Text(page, IDC_FIGRA_TEMPLATE_PATH), path);
  HWND list = ::GetDlgItem(page, IDC_FIGRA_SOURCE_LIST);
  EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(pp->Deactivate(), S_OK);
  EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
}

TEST_F(FigraPageTest, ApplyInThePageHostReloadsTheControlAndCancelChangesNothing) {
  const std::string path = UseMappingFile({{2, "A"}, {2, "B"}}, "1");
  const std::string other = WriteFile("other.fgr", ControlTesting::TemplateText({{2, "C"}, {2, "D"}}));
  // Cancel and Apply get the same edit, so a different outcome can only come from the button.
  EXPECT_EQ(RunPage([](HWND page, VConfigFigraObjectPropPage&) { Type(page, IDC_FIGRA_SELECTION, "2"); },
                    VPropertyPageWrapper::kIdcCancel),
            IDCANCEL);
  EXPECT_EQ(Displayed(), std::vector<std::string>{"A"});

  EXPECT_EQ(RunPage([](HWND page, VConfigFigraObjectPropPage&) { Type(page, IDC_FIGRA_SELECTION, "2"); },
                    VPropertyPageWrapper::kIdcApply),
            IDOK);
  EXPECT_EQ(Displayed(), std::vector<std::string>{"B"});
  EXPECT_EQ(ctrl->GetObjectSelection(), "2");

  // Another template, chosen by browsing.
  EXPECT_EQ(RunPage(
                [&](HWND wnd, VConfigFigraObjectPropPage& page) {
                  // The chooser answers at once with the other file, so the browse click needs no
                  // user. It has to be set before the click is sent.
                  page.SetFileChooser([&](HWND, CString& chosen) {
                    chosen = other.c_str();
                    return TRUE;
                  });
                  ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_FIGRA_BROWSE, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(::GetDlgItem(wnd, IDC_FIGRA_BROWSE)));
                  // The Apply before this left selection "2", which would show only D. An empty
                  // selection shows every object, hence C and D.
                  Type(wnd, IDC_FIGRA_SELECTION, "");
                },
                VPropertyPageWrapper::kIdcApply),
            IDOK);
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(ctrl->GetMappingFileName(), other.c_str());
}

TEST_F(FigraPageTest, ATemplateThatCannotBeReadLeavesTheConfigurationAsItWas) {
  const std::string path = UseMappingFile({{2, "A"}, {2, "B"}}, "2");
  const std::string held = WriteFile("held.fgr", ControlTesting::TemplateText({{2, "C"}}));
  // Share mode 0 refuses any further open while this handle lives, even from the same process. The
  // file therefore exists but cannot be read, unlike the missing one.
  HANDLE holder = ::CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Counted after the setup, so only a notification from the two page runs could change the
  // number.
  const size_t notifications = Notifications();
  for (const std::string& chosen : {held, folder.File("missing.fgr")}) {
    SCOPED_TRACE(chosen);
    EXPECT_EQ(RunPage(
                  [&](HWND wnd, VConfigFigraObjectPropPage&) {
                    Type(wnd, IDC_FIGRA_TEMPLATE_PATH, chosen.c_str());
                    // Selection "1" would show A. If the page applied the selection although the
                    // template failed, A would appear instead of B.
                    Type(wnd, IDC_FIGRA_SELECTION, "1");
                  },
                  VPropertyPageWrapper::kIdcApply),
              IDOK);
    EXPECT_EQ(ctrl->GetMappingFileName(), path.c_str());
    EXPECT_EQ(ctrl->GetObjectSelection(), "2");
    EXPECT_EQ(Displayed(), std::vector<std::string>{"B"});
  }
  EXPECT_EQ(Notifications(), notifications);
  ::CloseHandle(holder);
}

TEST_F(FigraPageTest, APageMadeByItsClassFactoryStandsAlone) {
  PageTesting::HiddenParent parent;
  PageTesting::FakePageSite site;
  PageTesting::ExpectFactoryPageStandsAlone(VConfigFigraObjectPropPage::kClsid, L"Graphic Objects", &site,
                                            parent.hwnd, RECT{0, 0, 500, 360});
}

}  // namespace
