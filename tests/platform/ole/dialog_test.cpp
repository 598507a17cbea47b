// Tests of CDialog: the modal loop (PreTranslateMessage, dialog keys, owner
// disabled while it runs, the EndDialog code) and data exchange with its
// failures. Templates are built in memory; message boxes are recorded.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <string>
#include <vector>

#include "platform/ole/Dialog.h"
#include "platform/ole/Module.h"

namespace {

// A DLGTEMPLATE with a few standard controls, built in memory.
class TemplateBuilder {
 public:
  // Writes the DLGTEMPLATE header in its fixed order: style, extended style, item count, x, y,
  // width, height, then menu, class and title. The order and sizes are dictated by Windows, so no
  // field can be moved or left out.
  TemplateBuilder(DWORD style, short cx, short cy) {
    Dword(style);
    Dword(0);
    // Keeps the index of the item count, not a pointer, because the vector may move its data as it
    // grows. Two DWORDs precede it, so the index is 4.
    m_countAt = m_words.size();
    Word(0);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // menu
    Word(0);  // class
    Text("Test");
  }
  void Item(WORD atom, WORD id, DWORD style, short x, short y, short cx, short cy,
            const char* text = "") {
    while (m_words.size() % 2 != 0) Word(0);  // DWORD alignment
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(id);
    // In a dialog template, 0xFFFF says that the next word is the atom of a predefined window
    // class and not the start of a class name.
    Word(0xFFFF);
    Word(atom);
    Text(text);
    Word(0);  // no creation data
    // The header must state exactly how many items follow, so each call raises the count in place.
    ++m_words[m_countAt];
  }
  // Points into the vector, so it is good only while the builder lives and until the next Item
  // call.
  LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

 private:
  void Word(WORD w) { m_words.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const char* s) {
    // Widens each char to one UTF-16 unit without any conversion, which is right for ASCII text
    // only.
    for (; *s != '\0'; ++s) Word(static_cast<WORD>(*s));
    Word(0);
  }
  std::vector<WORD> m_words;
  size_t m_countAt = 0;
};

const WORD kButton = 0x0080, kEdit = 0x0081, kCombo = 0x0085;

TemplateBuilder MakeTemplate() {
  // No caption or modal frame: such windows need no window manager under Xvfb.
  TemplateBuilder t(WS_POPUP | WS_BORDER, 200, 120);
  t.Item(kEdit, 100, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5, 5, 60, 12);
  t.Item(kEdit, 101, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5, 20, 60, 12);
  t.Item(kButton, 102, WS_TABSTOP | BS_AUTOCHECKBOX, 5, 35, 60, 12, "check");
  // WS_GROUP starts the radio group here, and the WS_GROUP on the combo box closes it. Buttons 103
  // to 105 thus form one group with the indexes 0 to 2 used by DDX_Radio.
  t.Item(kButton, 103, WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 50, 60, 12, "r0");
  t.Item(kButton, 104, BS_AUTORADIOBUTTON, 5, 62, 60, 12, "r1");
  t.Item(kButton, 105, BS_AUTORADIOBUTTON, 5, 74, 60, 12, "r2");
  t.Item(kCombo, 106, WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST, 80, 5, 60, 60);
  t.Item(kEdit, 107, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 80, 20, 60, 12);
  t.Item(kEdit, 108, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 80, 35, 60, 12);
  t.Item(kButton, IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 100, 50, 14, "OK");
  return t;
}

struct MessageBoxRecord {
  // Stands in for the real message box, so no test blocks waiting for a click. It is installed as
  // a plain function pointer and has no object, which is why the records are static and cleared in
  // SetUp.
  static int Proc(HWND, const char* text, const char*, UINT type) {
    texts.push_back(text != nullptr ? text : "");
    types.push_back(type);
    return IDOK;
  }
  static std::vector<std::string> texts;
  static std::vector<UINT> types;
};
std::vector<std::string> MessageBoxRecord::texts;
std::vector<UINT> MessageBoxRecord::types;

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    MessageBoxRecord::texts.clear();
    MessageBoxRecord::types.clear();
    // The hook is global, so the earlier one is kept and put back in TearDown.
    previous = AfxSetMessageBoxProc(&MessageBoxRecord::Proc);
  }
  void TearDown() override { AfxSetMessageBoxProc(previous); }
  AFX_MESSAGEBOX_PROC previous = nullptr;
  // Owned by the fixture, so the pointer from Get() stays valid for as long as a dialog in a test
  // body uses it.
  TemplateBuilder tmpl = MakeTemplate();
};

const UINT kStep = WM_APP + 1;
const UINT_PTR kSafetyTimer = 99;

// Drives itself through posted messages: each step posts the next input.
class CDrivenDialog : public CDialog {
 public:
  BOOL OnInitDialog() override {
    const BOOL result = CDialog::OnInitDialog();
    // Ends a stuck loop quickly instead of waiting for the watchdog.
    SetTimer(m_hWnd, kSafetyTimer, 5000, nullptr);
    // Posted and not sent, so the step is handled from the message queue after initialization and
    // not in the middle of it.
    PostMessage(kStep);
    return result;
  }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (message == kStep) {
      // Sampled here because the owner is disabled only while the dialog runs; after DoModal it
      // would be too late to see.
      ownerEnabledDuringLoop = owner != nullptr && ::IsWindowEnabled(owner);
      HWND edit = GetDlgItemHwnd(100);
      // The keys go to the edit control, not to the dialog. The dialog's PreTranslateMessage sees
      // them only if the loop walks from the target window up through its parents.
      for (WPARAM key : keys) ::PostMessageA(edit, WM_KEYDOWN, key, 1);
      // Queued behind the keys, so they are all processed before the dialog ends. With endCode 0
      // nothing is posted, and a key has to close the dialog.
      if (endCode != 0) ::PostMessageA(m_hWnd, kStep + 1, 0, 0);
      *pResult = 0;
      return TRUE;
    }
    if (message == kStep + 1) {
      EndDialog(endCode);
      *pResult = 0;
      return TRUE;
    }
    if (message == WM_TIMER && wParam == kSafetyTimer) {
      // No test expects -2, so a loop that had to be stopped by the timer shows up as a failure.
      EndDialog(-2);
      *pResult = 0;
      return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN) {
      // Recorded before the base call, which may consume the key as dialog input.
      seenKeys.push_back(pMsg->wParam);
      seenOnEdit = seenOnEdit || pMsg->hwnd == GetDlgItemHwnd(100);
    }
    return CDialog::PreTranslateMessage(pMsg);
  }
  void OnCancel() override {
    cancelled = true;
    CDialog::OnCancel();
  }

  HWND owner = nullptr;
  std::vector<WPARAM> keys;
  int endCode = 0;
  std::vector<WPARAM> seenKeys;
  bool seenOnEdit = false;
  // Starts as true, so the test passes only if the step really ran and found the owner disabled.
  bool ownerEnabledDuringLoop = true;
  bool cancelled = false;
};

TEST_F(DialogTest, ModalLoopPreTranslatesAndEndsWithTheCode) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr));
  CDrivenDialog dlg;
  dlg.InitModalIndirect(tmpl.Get(), &owner);
  dlg.owner = owner.m_hWnd;
  dlg.keys = {'A', 'B'};
  dlg.endCode = 42;
  EXPECT_EQ(42, dlg.DoModal());
  EXPECT_EQ((std::vector<WPARAM>{'A', 'B'}), dlg.seenKeys);
  EXPECT_TRUE(dlg.seenOnEdit);  // the walk went from the edit up to the dialog
  EXPECT_FALSE(dlg.ownerEnabledDuringLoop);
  // By the time DoModal returns, the owner is enabled again and the dialog's window is gone, while
  // the C++ object can still be read.
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  owner.DestroyWindow();
}

TEST_F(DialogTest, EscapeGoesThroughTheDialogManagerToOnCancel) {
  CDrivenDialog dlg;
  dlg.InitModalIndirect(tmpl.Get());
  // endCode stays 0, so Escape is the only thing, apart from the safety timer, that can end this
  // dialog.
  dlg.keys = {VK_ESCAPE};
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_TRUE(dlg.cancelled);
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne) {
  // No dialog resource has this id. DoModal reports that as -1, which differs from IDOK and
  // IDCANCEL, while Create returns FALSE and leaves no window.
  CDialog dlg(0x7ABC);
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_FALSE(dlg.Create(0x7ABC));
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

// ---------------------------------------------------------------------------
class CExchangeDialog : public CDialog {
 public:
  // Serves both directions: UpdateData(FALSE) fills the controls and UpdateData(TRUE) reads them.
  // Each DDV call directly follows the DDX call for its value, since in MFC a failed check puts
  // the focus on the control exchanged last.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 100, m_int);
    DDV_MinMaxInt(pDX, m_int, -5, 1000);
    DDX_Text(pDX, 101, m_text);
    DDV_MaxChars(pDX, m_text, 8);
    DDX_Check(pDX, 102, m_check);
    DDX_Radio(pDX, 103, m_radio);
    DDX_CBIndex(pDX, 106, m_combo);
    DDX_Text(pDX, 107, m_double);
    DDV_MinMaxDouble(pDX, m_double, -2.5, 10000.0);
    DDX_Text(pDX, 108, m_uint);
    // Reached only when no exchange or check above has failed, so it counts complete passes in
    // either direction.
    ++m_completed;
  }
  BOOL OnInitDialog() override {
    // The strings must be in the list before the base call, which runs the first exchange:
    // selecting index 2 needs three entries to exist.
    for (const char* s : {"a", "b", "c"}) SendDlgItemMessageA(m_hWnd, 106, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return CDialog::OnInitDialog();
  }
  int m_int = 12;
  CString m_text = "hello";
  int m_check = 1;
  int m_radio = 1;
  int m_combo = 2;
  double m_double = 0.1;
  // Above 2147483647, the largest signed 32-bit value, so treating it as an int anywhere would
  // show.
  UINT m_uint = 4000000000u;
  int m_completed = 0;
};

CString ItemText(HWND dlg, int id) {
  char buffer[256] = {};
  GetDlgItemTextA(dlg, id, buffer, sizeof(buffer));
  return CString(buffer);
}

TEST_F(DialogTest, ExchangeRoundTrip) {
  CExchangeDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
  HWND h = dlg.m_hWnd;
  // OnInitDialog filled the controls.
  EXPECT_EQ(CString("12"), ItemText(h, 100));
  EXPECT_EQ(CString("hello"), ItemText(h, 101));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, 102));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(h, 103));
  // m_radio is 1, counted from the first button of the group: 103 + 1 = 104.
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, 104));
  EXPECT_EQ(2, SendDlgItemMessageA(h, 106, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(CString("0.1"), ItemText(h, 107));  // 15 digits, not 0.10000000000000001
  EXPECT_EQ(CString("4000000000"), ItemText(h, 108));

  // Blanks around the number are accepted, and -5 is itself the lowest value the range check
  // allows.
  SetDlgItemTextA(h, 100, " -5 ");
  SetDlgItemTextA(h, 101, "world");
  CheckDlgButton(h, 102, BST_UNCHECKED);
  CheckRadioButton(h, 103, 105, 105);
  SendDlgItemMessageA(h, 106, CB_SETCURSEL, 0, 0);
  SetDlgItemTextA(h, 107, "2.5e3");
  // The largest 32-bit unsigned value. One more is rejected in the failure test below.
  SetDlgItemTextA(h, 108, "4294967295");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(-5, dlg.m_int);
  EXPECT_EQ(CString("world"), dlg.m_text);
  EXPECT_EQ(0, dlg.m_check);
  EXPECT_EQ(2, dlg.m_radio);
  EXPECT_EQ(0, dlg.m_combo);
  EXPECT_DOUBLE_EQ(2500.0, dlg.m_double);
  EXPECT_EQ(4294967295u, dlg.m_uint);
  EXPECT_TRUE(MessageBoxRecord::texts.empty());

  // No radio button checked reads as -1.
  CheckRadioButton(h, 103, 105, 0);
  // Unchecks each button directly, so the exchange finds none of the group selected.
  for (int id = 103; id <= 105; ++id) CheckDlgButton(h, id, BST_UNCHECKED);
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(-1, dlg.m_radio);
  dlg.DestroyWindow();
}

// Numbers keep "." in the dialog whatever C locale is active.
TEST_F(DialogTest, NumbersDoNotFollowTheProcessLocale) {
  // Copied into a string because later setlocale calls may overwrite the text that the returned
  // pointer refers to.
  const std::string saved = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "German"), nullptr);
  // With a decimal comma, atof stops at the point and gives 1. This shows that the locale is in
  // force, without which the checks below would prove nothing.
  ASSERT_EQ(atof("1.5"), 1.0) << "German is not active";
  CExchangeDialog dlg;
  dlg.m_double = 48.5;
  ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
  EXPECT_EQ(CString("48.5"), ItemText(dlg.m_hWnd, 107));
  SetDlgItemTextA(dlg.m_hWnd, 107, "9.25");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_DOUBLE_EQ(9.25, dlg.m_double);
  dlg.DestroyWindow();
  setlocale(LC_ALL, saved.c_str());
}

TEST_F(DialogTest, FailedExchangeTellsTheUserAndStops) {
  struct Case {
    int id;
    const char* text;
    const char* message;  // null: passes
  };
  // 99999999999 does not fit an int, 4294967296 is one above the UINT maximum, and 1e400 exceeds
  // the range of a double. The accepted 1000, -2.5 and 12345678 show that the limits are
  // inclusive. Each value that fails a DDV check is followed by a valid one for the same control;
  // keep that order, since the DDX call has already stored the rejected value in the member when
  // the check runs.
  const Case cases[] = {
      {100, "abc", "Please enter an integer."},
      {100, "12x", "Please enter an integer."},
      {100, "99999999999", "Please enter an integer."},
      {100, "1001", "Please enter an integer between -5 and 1000."},
      {100, "1000", nullptr},
      {108, "-1", "Please enter a positive integer."},
      {108, "4294967296", "Please enter a positive integer."},
      {107, "1e400", "Please enter a number."},
      {107, "", "Please enter a number."},
      {107, "10000.5", "Please enter a number between -2.5 and 10000."},
      {107, "-2.5", nullptr},
      {101, "123456789", "Please enter no more than 8 characters."},
      {101, "12345678", nullptr},
  };
  // One shown dialog for all cases: hiding a shown window is slow under Xvfb.
  CExchangeDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
  ::ShowWindow(dlg.m_hWnd, SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.id));
    dlg.UpdateData(FALSE);  // every control valid again
    MessageBoxRecord::texts.clear();
    MessageBoxRecord::types.clear();
    // Reset after UpdateData(FALSE), because that pass runs DoDataExchange too and raises the
    // counter.
    dlg.m_completed = 0;
    ::SetFocus(dlg.GetDlgItemHwnd(IDOK));
    SetDlgItemTextA(dlg.m_hWnd, c.id, c.text);
    const BOOL ok = dlg.UpdateData(TRUE);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(MessageBoxRecord::texts.empty());
      EXPECT_EQ(1, dlg.m_completed);
    } else {
      EXPECT_FALSE(ok);
      // Fatal on purpose: the lines below index the first record. Exactly one box also means that
      // the exchange stopped at the first failure.
      ASSERT_EQ(1u, MessageBoxRecord::texts.size());
      EXPECT_EQ(c.message, MessageBoxRecord::texts[0]);
      EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), MessageBoxRecord::types[0]);
      EXPECT_EQ(0, dlg.m_completed);  // the rest of the exchange did not run
      // The focus was put on the OK button before the exchange, so finding it on the failing
      // control shows that the failure moved it there.
      EXPECT_EQ(dlg.GetDlgItemHwnd(c.id), ::GetFocus());
    }
  }
  dlg.DestroyWindow();
}

TEST_F(DialogTest, MissingControlFailsWithoutMessage) {
  class CBadDialog : public CDialog {
   public:
    // The template has no control 555. This is an error in the program and not in the user's
    // input, so UpdateData fails without showing a message.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 555, m_value); }
    int m_value = 0;
  } dlg;
  // The exchange at initialization meets the missing control as well, yet the dialog must still be
  // created.
  ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_TRUE(MessageBoxRecord::texts.empty());
  dlg.DestroyWindow();
}

}  // namespace
