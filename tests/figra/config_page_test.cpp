// The graphic objects' configuration page on a recording control: the
// source list, the states of its buttons, assigning the host's source to
// the chosen rows, Apply (sources written only when changed, never over a
// file that cannot be read; file and selection handed on), browsing, the
// external editor, the group selection, the context menu and help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/ConfigFigraObjectPropPage.h"
#include "figra/FigraControl.h"
#include "figra/FigraTemplate.h"
#include "figra/GroupSelectionDialog.h"
#include "figra/Source.h"
#include "figra_fixture.h"
#include "maps/locations/DialogDriver.h"
#include "res/NavrelResource.h"
#include "tests/framework/property_page_testing.h"

namespace {

using Page = VConfigFigraObjectPropPage;

// The control as the page sees it, recording what the page asks of it.
class RecordingFigraControl : public Figra::IFigraControl {
 public:
  // Must run before a page is opened: both sinks are fetched through m_host, which is null until
  // then. The pointers are borrowed; the host and the controller belong to the fixture.
  void Attach(VOleControl* host, Figra::IObjectsController* controller) {
    m_host = host;
    m_controller = controller;
  }
  VOleControl* GetFigraHostControl() override { return m_host; }
  Figra::IObjectsController* GetFigraObjectsController() override { return m_controller; }
  Figra::VMappingRecord GetMappingRecord() const override { return record; }
  const CString& GetHostDirectory() const override { return directory; }
  int32_t GetLanguageCode() const override { return 49; }
  bool IsMeasurementRunning() const override { return measuring; }
  // Only notes the request and leaves record as it is, so a page opened later still starts from
  // what the test put there.
  void LoadFigraObjectSelection(const Figra::VMappingRecord& request) override {
    requests.push_back(request);
  }
  IHostSink* GetHostSink() const override { return m_host->GetSink(); }
  IHostSink8* GetHostSink8() const override { return m_host->GetSink8(); }
  void ShowHelp(uint32_t data, uint32_t command) override { helps.push_back({data, command}); }

  // What a page starts from. A test that wants another file or selection sets it before Open.
  Figra::VMappingRecord record;
  // A host file lying in here is assigned by its bare name: C:\data\drive.dat becomes
  // FILE:"drive.dat".
  CString directory{"C:\\data\\"};
  bool measuring = false;
  std::vector<Figra::VMappingRecord> requests;
  std::vector<std::pair<uint32_t, uint32_t>> helps;

 private:
  VOleControl* m_host = nullptr;
  Figra::IObjectsController* m_controller = nullptr;
};

// Holds three source sections; the COUNT line decides how many of them are loaded. The objects,
// the selections and the [KEPT] section are there to show that writing sources leaves the rest of
// the file alone.
const char* const kTwoSources[] = {
    "[FIGRA_SOURCES]", "COUNT=2",
    "[FIGRA_SOURCE_1]", "NAME=gps", "COMMENT=the car", "SOURCE=DEVICE:Bus1",
    "[FIGRA_SOURCE_2]", "NAME=log", "COMMENT=", "SOURCE=FILE:\"C:\\data\\run.dat\"",
    "[FIGRA_SOURCE_3]", "NAME=spare", "COMMENT=", "SOURCE=",
    "[FIGRA_OBJECTS]", "COUNT=1", "[FIGRA_OBJECT_1]", "TYPE=2", "NAME=Mark",
    "[FIGRA_OBJECT_SELECTIONS]", "COUNT=1", "[FIGRA_OBJECT_SELECTION_1]", "NAME=all", "SELECTION=1-9",
    "[KEPT]", "x=1",
};

// Changes the count alone: TemplateWith(1) still has all three source sections, but a page loads
// only the first. The file is written with CRLF ends, which the comparison after Apply relies on.
std::string TemplateWith(int sourceCount) {
  std::string text;
  for (const char* line : kTwoSources) {
    // Compares the whole line, so the COUNT=1 lines of the objects and selections are not touched.
    text += std::string(line) == "COUNT=2" ? "COUNT=" + std::to_string(sourceCount) : line;
    text += "\r\n";
  }
  return text;
}

// Each test gets a fresh mapping file with three sources and the selection "1", but no open page:
// it calls Open itself once the record, the editor folder and the host are as it needs them.
class ConfigPageTest : public FigraTest::FigraHostTest {
 protected:
  void SetUp() override {
    FigraHostTest::SetUp();
    ASSERT_TRUE(language.Ok());
    owner.Attach(control, &controller);
    path = folder.Write("mapping.fgr", TemplateWith(3));
    owner.record = Figra::VMappingRecord{path.c_str(), "1"};
  }
  void TearDown() override {
    // TearDown also runs when SetUp or Open failed, so there may be no page to close. Where there
    // is one, it goes before the base class takes the host down.
    if (framed.page) {
      EXPECT_EQ(framed.Close(), 0u);
    }
    FigraHostTest::TearDown();
  }
  // The page takes its file name and selection from owner while opening, so later changes to
  // owner.record show only after Close and another Open.
  void Open() {
    page = new Page(&owner);
    page->SetEditorFolder(editors.c_str());
    ASSERT_TRUE(framed.Open(page, &site, pageParent.hwnd, RECT{0, 0, 520, 380}));
  }
  HWND Item(int id) const { return framed.Item(id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // Sends the click straight to the page, so its handler runs even when the button is disabled,
  // and has finished when this returns. The browsing test needs this to reach the handler during a
  // measurement.
  void Click(int id) {
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
  }
  // Item -1 stands for every row in a list control, so the old selection goes first and exactly
  // one row is left chosen. A negative row leaves none.
  void SelectRow(int row) {
    page->GetSourceList().SetItemState(-1, 0, LVIS_SELECTED);
    if (row >= 0) page->GetSourceList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Lets messages still queued by the change be handled before the caller looks at the buttons.
    PageTesting::Pump();
  }
  // The host names this source as its own. Property 0x30018 is its device
  // or file; property 0x21 equals it only for a device.
  void HostSource(const char* name, bool device) {
    Host::FakeSignal signal(name);
    signal.properties = {{0x30018, name}, {0x21, device ? name : "recording"}};
    // The source refers to its signal by id, so the signal is added first. Called again with
    // another name, the helper makes that one the host's own source.
    const ULONG id = host->AddSignal(signal);
    host->AddSource(Host::FakeSource{name, id, true});
    host->SetOwnSource(name);
  }

  TestSupport::LanguageLibrary language;
  PageTesting::HiddenParent pageParent;
  PageTesting::FakePageSite site;
  PageTesting::FramedPage<Page> framed;
  // Declared after framed and therefore destroyed before it; TearDown closes the page while this
  // object still exists.
  RecordingFigraControl owner;
  // Set by Open for direct calls into the page; not to be used once the page is closed.
  Page* page = nullptr;
  std::string path;
  // Handed to the page by Open, so a test that needs an editor fills it before that.
  std::string editors;
};

TEST_F(ConfigPageTest, TheSourceListShowsEverySourceOfTheMappingFile) {
  Open();
  EXPECT_EQ(TestSupport::DialogDriver::Text(page->m_hWnd, IDC_FIGRA_TEMPLATE_PATH), path);
  EXPECT_EQ(TestSupport::DialogDriver::Text(page->m_hWnd, IDC_FIGRA_SELECTION), "1");
  CListCtrl& list = page->GetSourceList();
  ASSERT_EQ(list.GetItemCount(), 3);
  // The path column drops the prefix and the quotes: DEVICE:Bus1 shows as Bus1. The image tells
  // the kind: 1 for a device, 2 for a file, 0 for a source with nothing assigned.
  const struct {
    const char* path;
    const char* name;
    const char* comment;
    int image;
  } rows[] = {{"Bus1", "gps", "the car", 1}, {"C:\\data\\run.dat", "log", "", 2}, {"", "spare", "", 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.GetItemText(i, 0), rows[i].path);
    EXPECT_EQ(list.GetItemText(i, 1), rows[i].name);
    EXPECT_EQ(list.GetItemText(i, 2), rows[i].comment);
    EXPECT_EQ(list.GetItemImage(i), rows[i].image);
    // The item data is the source's index, which ties a row to its entry in GetSources.
    EXPECT_EQ(list.GetItemData(i), static_cast<DWORD_PTR>(i));
  }
  // Three columns of a third of the list each.
  EXPECT_GT(list.GetColumnWidth(0), 0);
  EXPECT_EQ(list.GetColumnWidth(1), list.GetColumnWidth(0));
  EXPECT_EQ(list.GetColumnWidth(2), list.GetColumnWidth(0));
  // Objects and selections are loaded along with the sources, though this list shows none of them.
  EXPECT_EQ(page->GetObjects().GetSize(), 1);
  EXPECT_EQ(page->GetSelections().GetSize(), 1);
}

TEST_F(ConfigPageTest, ButtonsFollowTheChosenRowThePathAndTheMeasurement) {
  Open();
  const int kIds[] = {IDC_FIGRA_ASSIGN_SOURCE, IDC_FIGRA_EDIT_TEMPLATE, IDC_FIGRA_BROWSE,
                      IDC_FIGRA_CLEAR_TEMPLATE, IDC_FIGRA_SOURCE_LIST};
  // Gives the states in the order of kIds, so the first value is the assign button and the last
  // the list itself.
  const auto states = [&] {
    std::vector<bool> on;
    for (int id : kIds) on.push_back(Enabled(id));
    return on;
  };
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true, true, true}));
  SelectRow(1);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));
  // Setting the flag tells the page nothing; it asks the control again only in UpdateControls.
  owner.measuring = true;
  page->UpdateControls();
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false}));
  owner.measuring = false;
  page->UpdateControls();
  // The list comes back only with its next filling.
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, false}));
  page->FillSourceList();
  Click(IDC_FIGRA_CLEAR_TEMPLATE);
  EXPECT_FALSE(Enabled(IDC_FIGRA_CLEAR_TEMPLATE));
  EXPECT_EQ(TestSupport::DialogDriver::Text(page->m_hWnd, IDC_FIGRA_TEMPLATE_PATH), "");
  EXPECT_EQ(page->GetSourceList().GetItemCount(), 3) << "the loaded sources stay";

  // A template without sources: an empty list that cannot be used.
  owner.record.fileName = folder.Write("none.fgr", TemplateWith(0)).c_str();
  EXPECT_EQ(framed.Close(), 0u);
  Open();
  EXPECT_EQ(page->GetSourceList().GetItemCount(), 0);
  EXPECT_FALSE(Enabled(IDC_FIGRA_SOURCE_LIST));
}

TEST_F(ConfigPageTest, TheHostsSourceGoesToTheChosenRowsAndApplyWritesEverySource) {
  Open();
  // Without a source the host names, nothing changes.
  SelectRow(0);
  Click(IDC_FIGRA_ASSIGN_SOURCE);
  EXPECT_FALSE(page->AreSourcesModified());
  EXPECT_EQ(page->GetSources()[0]->GetSource(), "DEVICE:Bus1");

  // With device true, property 0x21 equals the name and the result is a DEVICE: source; the next
  // call makes them differ and gives a FILE: source.
  HostSource("NewBus", true);
  Click(IDC_FIGRA_ASSIGN_SOURCE);
  HostSource("C:\\data\\drive.dat", false);
  SelectRow(1);
  Click(IDC_FIGRA_ASSIGN_SOURCE);
  EXPECT_TRUE(page->AreSourcesModified());
  EXPECT_EQ(page->GetSources()[0]->GetSource(), "DEVICE:NewBus");
  EXPECT_EQ(page->GetSources()[1]->GetSource(), "FILE:\"drive.dat\"");
  // The list shows the new source at once, before Apply has written anything.
  EXPECT_EQ(page->GetSourceList().GetItemText(0, 0), "NewBus");

  ASSERT_EQ(framed.pp->Apply(), S_OK);
  // The file as it was but for the two sources: every other section and
  // line stays where it stood.
  std::string expected = TemplateWith(3);
  // Builds the expected text from the template itself, so the later comparison covers every byte.
  // The search must succeed, or a changed template could leave the text as it was and hide a
  // mistake.
  const auto replace = [&expected](const std::string& from, const std::string& to) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("SOURCE=DEVICE:Bus1\r\n", "SOURCE=DEVICE:NewBus\r\n");
  replace("SOURCE=FILE:\"C:\\data\\run.dat\"\r\n", "SOURCE=FILE:\"drive.dat\"\r\n");
  EXPECT_EQ(FigraTest::TempFolder::Read(path), expected);
  // Applied again with the same sources: the same file.
  ASSERT_EQ(framed.pp->Apply(), S_OK);
  EXPECT_EQ(FigraTest::TempFolder::Read(path), expected);
  // Apply hands file and selection to the control each time, also when no source has changed since
  // the last one.
  ASSERT_EQ(owner.requests.size(), 2u);
  EXPECT_EQ(owner.requests[0].fileName, path.c_str());
  EXPECT_EQ(owner.requests[0].selection, "1");
}

TEST_F(ConfigPageTest, ApplyWritesOnlyChangedSourcesAndNeverOverAFileItCannotRead) {
  Open();
  const std::string before = FigraTest::TempFolder::Read(path);
  // Typed into the selection's edit.
  ::SetWindowTextA(Item(IDC_FIGRA_SELECTION), "2;3");
  ASSERT_EQ(framed.pp->Apply(), S_OK);
  EXPECT_EQ(FigraTest::TempFolder::Read(path), before);
  ASSERT_EQ(owner.requests.size(), 1u);
  // The text comes from the edit control at Apply, although the control's own record still says
  // "1".
  EXPECT_EQ(owner.requests[0].selection, "2;3");

  HostSource("NewBus", true);
  SelectRow(0);
  Click(IDC_FIGRA_ASSIGN_SOURCE);
  // Held by another program without sharing: left as it is.
  HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_EQ(framed.pp->Apply(), S_OK);
  ::CloseHandle(held);
  EXPECT_EQ(FigraTest::TempFolder::Read(path), before);
  // Gone: not made again from the sources alone.
  ASSERT_TRUE(::DeleteFileA(path.c_str()));
  ASSERT_EQ(framed.pp->Apply(), S_OK);
  EXPECT_EQ(FigraTest::TempFolder::Read(path), "<missing>");
  // Three Apply calls, three requests: a file that cannot be written does not keep the selection
  // from the control.
  EXPECT_EQ(owner.requests.size(), 3u);
}

TEST_F(ConfigPageTest, BrowsingLoadsTheChosenTemplateUnlessCancelledOrMeasuring) {
  const std::string other = folder.Write("other.fgr", TemplateWith(1));
  Open();
  int asked = 0;
  bool answer = false;
  // Stands in for the file dialog. It is offered the current path, and changes it only when the
  // answer is yes; answer is captured by reference, so each click uses its latest value.
  page->SetFileChooser([&](HWND, CString& chosen) {
    ++asked;
    EXPECT_EQ(chosen, path.c_str());
    if (answer) chosen = other.c_str();
    return answer ? TRUE : FALSE;
  });
  Click(IDC_FIGRA_BROWSE);
  EXPECT_EQ(page->GetSources().GetSize(), 3) << "cancelled";
  owner.measuring = true;
  answer = true;
  Click(IDC_FIGRA_BROWSE);
  EXPECT_EQ(asked, 1) << "no file dialog while measuring";
  owner.measuring = false;
  Click(IDC_FIGRA_BROWSE);
  EXPECT_EQ(page->GetSources().GetSize(), 1);
  EXPECT_EQ(TestSupport::DialogDriver::Text(page->m_hWnd, IDC_FIGRA_TEMPLATE_PATH), other);
  EXPECT_EQ(page->GetSourceList().GetItemCount(), 1);
}

TEST_F(ConfigPageTest, TheEditorReloadsTheListsOnlyWhenItChangedTheFile) {
  editors = folder.Path() + "editors\\";
  ::CreateDirectoryA(editors.c_str(), nullptr);
  ::CreateDirectoryA((editors + "FGR Editor").c_str(), nullptr);
  // The page looks for this folder and file name below the editor folder. The source is a relative
  // path, so the test must run in the directory that holds the fake program.
  ASSERT_TRUE(::CopyFileA("fake_fgr_editor.exe", (editors + "FGR Editor\\FGR Editor.EXE").c_str(), FALSE));
  Open();
  // The file has one source less by now; only a reload shows it.
  const std::string shorter = TemplateWith(2);
  // The order matters: "none" must find the three sources first loaded, which would be gone once
  // "write" has caused a reload.
  const struct {
    const char* action;
    INT_PTR sources;
  } cases[] = {{"none", 3}, {"write", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Written by the test before the editor starts, so this change alone must not count as the
    // editor's.
    folder.Write("mapping.fgr", shorter);
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR", c.action);
    Click(IDC_FIGRA_EDIT_TEMPLATE);
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR", nullptr);
    EXPECT_EQ(page->GetSources().GetSize(), c.sources);
  }
  // No editor: the page says so.
  page->SetEditorFolder((folder.Path() + "nowhere\\").c_str());
  // Must exist before the click, so that the message box it brings up is caught.
  TestSupport::MessageBoxRecorder boxes;
  Click(IDC_FIGRA_EDIT_TEMPLATE);
  EXPECT_EQ(TestSupport::MessageBoxRecorder::texts(), std::vector<std::string>{"Could not find the FGR Editor"});
}

TEST_F(ConfigPageTest, TheGroupSelectionSetsTheSelectionText) {
  Open();
  // Cancel comes first, while the selection is still "1"; after OK an unwanted change on Cancel
  // would not show.
  for (const int button : {IDCANCEL, IDOK}) {
    // Set up before the click, which returns only when the dialog has been closed. Both rounds
    // choose the root's first child, the selection "all" with the objects 1-9, and differ only in
    // the button.
    TestSupport::DialogDriver driver({[button](HWND dialog) {
      HWND tree = ::GetDlgItem(dialog, Figra::VGroupSelectionDialog::kTreeId);
      const auto root = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
      const auto child = reinterpret_cast<HTREEITEM>(
          ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
      ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
      TestSupport::DialogDriver::Click(dialog, button);
    }});
    Click(IDC_FIGRA_GROUP_SELECTION);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(page->m_strObjectSelection, button == IDOK ? "1-9" : "1");
  }
  EXPECT_EQ(TestSupport::DialogDriver::Text(page->m_hWnd, IDC_FIGRA_SELECTION), "1-9");
}

TEST_F(ConfigPageTest, TheContextMenuGreysRemoveWithoutAChosenRowAndAssignsFromItsCommand) {
  Open();
  std::vector<UINT> removeStates;
  // Takes the place of showing the menu, which would wait for a user, and keeps the state of the
  // remove command at that moment.
  page->SetMenuTracker([&](HMENU menu, POINT, HWND) {
    removeStates.push_back(::GetMenuState(menu, IDM_FIGRA_REMOVE_SOURCE, MF_BYCOMMAND) & MF_GRAYED);
  });
  NMHDR click{page->GetSourceList().GetSafeHwnd(), IDC_FIGRA_SOURCE_LIST, static_cast<UINT>(NM_RCLICK)};
  const auto rightClick = [&] {
    ::SendMessageA(page->m_hWnd, WM_NOTIFY, IDC_FIGRA_SOURCE_LIST, reinterpret_cast<LPARAM>(&click));
  };
  rightClick();
  SelectRow(2);
  rightClick();
  EXPECT_EQ(removeStates, (std::vector<UINT>{MF_GRAYED, 0}));

  // Row 2 is still chosen from above. Its source was empty, and the menu command fills it just as
  // the button would.
  HostSource("NewBus", true);
  ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDM_FIGRA_ASSIGN_SOURCE, 0), 0);
  EXPECT_EQ(page->GetSources()[2]->GetSource(), "DEVICE:NewBus");
}

// Help asked for through the property page interface and by the WM_HELP message must reach the
// control with the same data and command.
TEST_F(ConfigPageTest, HelpGoesToTheControlWithThePagesTemplate) {
  Open();
  EXPECT_EQ(framed.pp->Help(nullptr), S_OK);
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, 0);
  EXPECT_EQ(owner.helps, (std::vector<std::pair<uint32_t, uint32_t>>{{8025, 1}, {8025, 1}}));
}

}  // namespace
