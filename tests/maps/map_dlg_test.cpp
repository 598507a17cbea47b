// Tests of the map chooser, run modally from the language libraries' template
// with the module's picture strip. A driver on a thread timer reads the
// dialog's state, picks an entry and presses a button; nothing waits for a
// person.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "fake_map_owner.h"
#include "framework/LanguageFiles.h"
#include "maps/MapDlg.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"

namespace {

CString BinFolder() {
  const CString path = AfxGetModulePath(nullptr);
  return path.Left(path.ReverseFind('\\') + 1);
}

HMODULE LanguageLibrary(const char* name) {
  static std::vector<std::pair<std::string, HMODULE>> loaded;
  for (const auto& entry : loaded) {
    if (entry.first == name) return entry.second;
  }
  const HMODULE module = LoadLibraryKeepFpu(BinFolder() + name, 0);
  loaded.emplace_back(name, module);
  return module;
}

// What the driver saw, and what it does.
struct Driver {
  // Inputs.
  int pick = -1;  // entry to select before pressing the button; -1 keeps it
  int button = IDCANCEL;
  bool askHelp = false;
  // Observations.
  HWND dialog = nullptr;
  int count = -1;
  int selection = -1;
  int imageCount = -1;
  std::vector<std::string> texts;
  std::vector<int> images;
  LRESULT helpInfoResult = 0;
  int ticks = 0;
};
Driver* g_driver = nullptr;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM param) {
  char cls[16] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  if (std::string(cls) == "#32770" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  Driver& d = *g_driver;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr && ++d.ticks < 200) return;
  KillTimer(nullptr, timer);
  if (dialog == nullptr) return;
  d.dialog = dialog;
  const HWND combo = GetDlgItem(dialog, VMapDlg::kComboId);
  d.count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  d.selection = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  const auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(combo, CBEM_GETIMAGELIST, 0, 0));
  d.imageCount = list != nullptr ? ImageList_GetImageCount(list) : -1;
  for (int i = 0; i < d.count; ++i) {
    char text[128] = {};
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE;
    item.iItem = i;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(combo, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    d.texts.push_back(text);
    d.images.push_back(item.iImage);
  }
  if (d.askHelp) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDHELP)));
    HELPINFO info{sizeof(info), HELPINFO_WINDOW, VMapDlg::kComboId, combo, 0, {0, 0}};
    d.helpInfoResult = SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  }
  if (d.pick >= 0) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(d.pick), 0);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(d.button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, d.button)));
}

class MapDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    english = LanguageLibrary("Navrel01.dll");
    ASSERT_NE(english, nullptr) << "Navrel01.dll not in the bin folder";
    AfxSetResourceHandle(english);
    parent.CreateEx(0, nullptr, "control", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
    ASSERT_TRUE(parent.IsWindow());
    owner.window = parent.GetSafeHwnd();
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    if (parent.IsWindow()) parent.DestroyWindow();
    g_driver = nullptr;
  }
  // Runs the chooser on type with the driver; the dialog's result.
  INT_PTR Run(Maps::Map* type, Driver& driver) {
    g_driver = &driver;
    VMapDlg dlg(&owner, type);
    SetTimer(nullptr, 0, 10, &DriveDialog);
    return dlg.DoModal();
  }

  HMODULE english = nullptr;
  CWnd parent;
  FakeMapWndOwner owner;
};

// Each modal run costs about two seconds under Wine without a window
// manager, so every run checks the preselection as well as the result.
TEST_F(MapDlgTest, OkWritesTheKindOfThePickedEntry) {
  const Maps::Map expected[] = {Maps::MapPoint, Maps::MappleX,   Maps::MappleG,
                                Maps::OnlineGoogle, Maps::OnlineOsm, Maps::Bitmap};
  for (int entry = 0; entry < VMapDlg::kEntryCount; ++entry) {
    SCOPED_TRACE(entry);
    // Start on the next entry's kind: entries are found by kind, not position.
    const int start = (entry + 1) % VMapDlg::kEntryCount;
    Maps::Map type = expected[start];
    Driver driver;
    driver.pick = entry;
    driver.button = IDOK;
    EXPECT_EQ(Run(&type, driver), IDOK);
    EXPECT_EQ(driver.selection, start);
    EXPECT_EQ(type, expected[entry]);
  }
}

TEST_F(MapDlgTest, OtherKindsPreselectOpenStreetMapAndCancelKeepsTheValue) {
  // No kind chosen yet, and OK on the preselected entry.
  Maps::Map type = Maps::None;
  Driver okDriver;
  okDriver.button = IDOK;
  EXPECT_EQ(Run(&type, okDriver), IDOK);
  EXPECT_EQ(okDriver.selection, 4);
  EXPECT_EQ(type, Maps::OnlineOsm);

  for (int32_t value : {7, -1, 99}) {
    SCOPED_TRACE(value);
    type = static_cast<Maps::Map>(value);
    Driver driver;
    driver.pick = 0;  // a pick, then Cancel
    EXPECT_EQ(Run(&type, driver), IDCANCEL);
    ASSERT_NE(driver.dialog, nullptr);
    EXPECT_EQ(driver.selection, 4);
    EXPECT_EQ(type, value);
  }
}

// Also: the Help button and F1 both ask the owner for the dialog's help.
TEST_F(MapDlgTest, EntriesAndPictureStripInEveryLanguageAndHelp) {
  for (const char* library : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(library);
    const HMODULE module = LanguageLibrary(library);
    ASSERT_NE(module, nullptr);
    AfxSetResourceHandle(module);
    Maps::Map type = Maps::Bitmap;
    Driver driver;
    driver.askHelp = true;
    owner.helpCalls.clear();
    EXPECT_EQ(Run(&type, driver), IDCANCEL);
    ASSERT_NE(driver.dialog, nullptr);
    EXPECT_NE(driver.helpInfoResult, 0);
    EXPECT_EQ(owner.helpCalls, (std::vector<FakeMapWndOwner::HelpCall>{{8141, 1}, {8141, 1}}));
    EXPECT_EQ(type, Maps::Bitmap);
    EXPECT_EQ(driver.count, 6);
    EXPECT_EQ(driver.selection, 5);
    // Five pictures; MappleX and MappleG share one.
    EXPECT_EQ(driver.imageCount, 5);
    EXPECT_EQ(driver.images, (std::vector<int>{0, 3, 3, 2, 4, 1}));
    ASSERT_EQ(driver.texts.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      char expected[128] = {};
      ASSERT_GT(LoadStringA(module, VMapDlg::kEntries[i].textId, expected, sizeof(expected)), 0);
      EXPECT_EQ(driver.texts[i], expected) << i;
    }
  }
}

TEST_F(MapDlgTest, WithoutTemplateTheDialogFailsAndTheValueStays) {
  AfxSetResourceHandle(nullptr);  // the test executable has no template 8141
  Maps::Map type = Maps::MapPoint;
  VMapDlg dlg(&owner, &type);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(type, Maps::MapPoint);
}

}  // namespace
