// VOlePropertyPage: template loading, the IPropertyPage part, dirty tracking
// and key routing.
#include "framework/VOlePropertyPage.h"

#include <prsht.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/DialogTemplateFont.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"

// Runs a dialog as an OLE property page. Setting a site loads the title and a private copy of the
// dialog template; Activate creates the window from that copy, fills it from the members and
// records its controls. From then on OnCommand turns control notifications into dirty and validate
// reports to the site, until a successful Apply clears the marks. Keys pass between page and frame
// in both directions, through TranslateAccelerator on either side. While m_bInitializing is set,
// notifications caused by the page's own filling are ignored.
BEGIN_INTERFACE_MAP(VOlePropertyPage, CDialog)
  INTERFACE_PART(VOlePropertyPage, IID_IPropertyPage, PropertyPage)
END_INTERFACE_MAP()

namespace {

// A code means nothing without its window class: CBN_SELCHANGE and LBN_SELCHANGE, for instance,
// are both 1.
struct NotifyRow {
  const char* windowClass;
  UINT code;
};

// Notifications that change a control's value.
const NotifyRow kChangeTable[] = {
    {"edit", EN_CHANGE},           {"button", BN_CLICKED},       {"button", BN_DOUBLECLICKED},
    {"combobox", CBN_EDITCHANGE},  {"combobox", CBN_SELCHANGE},  {"listbox", LBN_SELCHANGE},
    {"comboboxex32", CBN_EDITCHANGE}, {"comboboxex32", CBN_SELCHANGE},
};

// Notifications after which a changed value should be validated.
const NotifyRow kValidateTable[] = {
    {"edit", EN_KILLFOCUS},        {"button", BN_CLICKED},       {"button", BN_DOUBLECLICKED},
    {"combobox", CBN_SELCHANGE},   {"combobox", CBN_KILLFOCUS},  {"listbox", LBN_SELCHANGE},
    {"comboboxex32", CBN_SELCHANGE}, {"comboboxex32", CBN_KILLFOCUS},
};

template <size_t N>
bool Matches(const NotifyRow (&table)[N], const char* windowClass, UINT code) {
  for (const NotifyRow& row : table)
    if (row.code == code && ::lstrcmpiA(row.windowClass, windowClass) == 0) return true;
  return false;
}

// A wide task-allocated copy (the caller frees it); empty text gives an
// empty string, a failure null.
LPOLESTR TaskWideCopy(const CString& text) {
  // Length -1 makes the conversion count the terminator, so "Page" needs 5 characters, or 10
  // bytes. Empty text needs just the terminator and skips both conversions.
  const int n = text.IsEmpty() ? 1 : ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto* wide = static_cast<LPOLESTR>(::CoTaskMemAlloc(sizeof(OLECHAR) * static_cast<size_t>(n)));
  if (wide == nullptr) return nullptr;
  wide[0] = 0;
  if (!text.IsEmpty() && ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide, n) <= 0) {
    ::CoTaskMemFree(wide);
    return nullptr;
  }
  return wide;
}

bool IsUsableTabStop(HWND wnd) {
  const LONG_PTR style = ::GetWindowLongPtrA(wnd, GWL_STYLE);
  return (style & WS_TABSTOP) != 0 && (style & WS_DISABLED) == 0;
}

bool HasWindowClass(HWND wnd, const char* name, int bufferSize) {
  char cls[100] = {};
  if (bufferSize > static_cast<int>(sizeof cls)) bufferSize = sizeof cls;
  ::GetClassNameA(wnd, cls, bufferSize);
  return ::lstrcmpiA(cls, name) == 0;
}

// The page's copy of a template: the property-sheet font where the page
// needs it, else an exact copy. Null when the template does not parse.
HGLOBAL MakeTemplateCopy(const void* data, size_t size) {
  VDialogTemplateInfo info;
  if (!ParseDialogTemplate(data, size, &info)) return nullptr;
  std::vector<BYTE> bytes;
  std::wstring face;
  WORD pointSize = 0;
  // The replacement happens only if the template needs it and the sheet font can be read;
  // otherwise bytes stays empty.
  if (NeedsPropertySheetFont(info.font, ::GetSystemMetrics(SM_DBCSENABLED) != 0) &&
      GetPropertySheetFont(&face, &pointSize)) {
    bytes = ReplaceDialogTemplateFont(data, size, face.c_str(), pointSize);
  }
  // Also reached when the font replacement returned nothing, so the page then keeps its original
  // font instead of failing.
  if (bytes.empty()) bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  // The block is movable, so whoever reads the template has to lock the handle first.
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (copy == nullptr) return nullptr;
  void* target = ::GlobalLock(copy);
  if (target == nullptr) {
    ::GlobalFree(copy);
    return nullptr;
  }
  std::memcpy(target, bytes.data(), bytes.size());
  ::GlobalUnlock(copy);
  return copy;
}

// Gives the template's size in pixels. A result of {0, 0} can mean a null block, a failed lock or
// a template that does not parse, so callers must go by *ok and not by the size.
SIZE MeasureGlobalTemplate(HGLOBAL block, bool* ok) {
  *ok = false;
  const void* data = block != nullptr ? ::GlobalLock(block) : nullptr;
  if (data == nullptr) return SIZE{0, 0};
  VDialogTemplateInfo info;
  // GlobalSize may be larger than the size asked for at allocation, so the parser can see spare
  // bytes after the template.
  const size_t size = ::GlobalSize(block);
  SIZE result{0, 0};
  if (ParseDialogTemplate(data, size, &info)) {
    result = DialogTemplateSizeInPixels(data, size);
    *ok = true;
  }
  ::GlobalUnlock(block);
  return result;
}

// The dialog resource through the resource chain, with its module and size.
const void* FindDialogResource(UINT id, HINSTANCE* module, size_t* size) {
  const char* name = MAKEINTRESOURCEA(id);
  HINSTANCE inst = AfxFindResourceHandle(name, RT_DIALOG);
  HRSRC res = inst != nullptr ? ::FindResourceA(inst, name, RT_DIALOG) : nullptr;
  HGLOBAL block = res != nullptr ? ::LoadResource(inst, res) : nullptr;
  const void* data = block != nullptr ? ::LockResource(block) : nullptr;
  // The outputs are written only on success; on a null result the caller keeps the values it
  // initialised.
  if (data == nullptr) return nullptr;
  *module = inst;
  *size = ::SizeofResource(inst, res);
  return data;
}

}  // namespace

// ---------------------------------------------------------------------------
VOlePropertyPage::VOlePropertyPage(UINT idDlg, UINT idCaption)
    : CDialog(idDlg), m_idDlg(idDlg), m_idCaption(idCaption) {
  m_lpszTemplateName = MAKEINTRESOURCEA(idDlg);
  // Keeps the server loaded for as long as this page exists; the destructor makes the matching
  // unlock call.
  AfxOleLockApp();
}

VOlePropertyPage::~VOlePropertyPage() {
  if (m_hWnd != nullptr) DestroyWindow();
  FreeTemplateCopy();
  DeleteControlTable();
  if (m_pPageSite != nullptr) m_pPageSite->Release();
  m_pPageSite = nullptr;
  AfxOleUnlockApp();
}

void VOlePropertyPage::OnFinalRelease() {
  // The window goes before the delete, while the derived object is still whole, so messages sent
  // during destruction reach its overrides. Inside the base destructor those overrides would no
  // longer be called.
  if (m_hWnd != nullptr) DestroyWindow();
  delete this;
}

void VOlePropertyPage::FreeTemplateCopy() {
  if (m_hDialog != nullptr) ::GlobalFree(m_hDialog);
  m_hDialog = nullptr;
}

void VOlePropertyPage::DeleteControlTable() {
  delete[] m_pStatus;
  m_pStatus = nullptr;
  m_nControls = 0;
}

// Records every descendant window, nested ones included, as clean. The enumeration runs twice with
// the same callback: with null entries it only counts, then it fills an array of that size. With
// no children or no memory the table stays empty, and GetControlStatus then reports each id as
// dirty.
void VOlePropertyPage::BuildControlTable() {
  DeleteControlTable();
  struct Walk {
    ControlStatus* entries;
    int capacity;
    int count;
  } walk{nullptr, 0, 0};
  auto proc = [](HWND wnd, LPARAM param) -> BOOL {
    auto* w = reinterpret_cast<Walk*>(param);
    // The second pass never writes more entries than the first one counted.
    if (w->entries != nullptr) {
      // Returning FALSE stops the enumeration, in case windows were added since the count.
      if (w->count >= w->capacity) return FALSE;
      w->entries[w->count] = ControlStatus{static_cast<UINT>(::GetDlgCtrlID(wnd)), FALSE};
    }
    ++w->count;
    return TRUE;
  };
  ::EnumChildWindows(m_hWnd, proc, reinterpret_cast<LPARAM>(&walk));
  if (walk.count == 0) return;
  auto* entries = new (std::nothrow) ControlStatus[static_cast<size_t>(walk.count)];
  if (entries == nullptr) return;
  walk.entries = entries;
  walk.capacity = walk.count;
  // The count starts again from zero because it serves as the write index in the second pass.
  walk.count = 0;
  ::EnumChildWindows(m_hWnd, proc, reinterpret_cast<LPARAM>(&walk));
  m_pStatus = entries;
  // Taken from the second pass, which may have met fewer windows than the first; entries beyond it
  // are not filled in.
  m_nControls = walk.count;
}

// Marks the first entry with this id. FALSE means the table has no such control, which OnCommand
// ignores.
BOOL VOlePropertyPage::SetControlStatus(UINT id, BOOL dirty) {
  for (int i = 0; i < m_nControls; ++i) {
    if (m_pStatus[i].id == id) {
      m_pStatus[i].dirty = dirty;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL VOlePropertyPage::GetControlStatus(UINT id) const {
  for (int i = 0; i < m_nControls; ++i)
    if (m_pStatus[i].id == id) return m_pStatus[i].dirty;
  // An id without an entry counts as dirty, so a control the table missed is still offered for
  // validation once the page is dirty.
  return TRUE;
}

void VOlePropertyPage::FillControls() {
  if (m_hWnd == nullptr) return;
  // The old value is put back afterwards, not FALSE, so a call made during Activate does not end
  // the initialising phase early.
  const BOOL previous = m_bInitializing;
  m_bInitializing = TRUE;
  // Setting a control's text raises EN_CHANGE just as typing does; without the flag this refresh
  // would mark the page dirty.
  UpdateData(FALSE);
  m_bInitializing = previous;
}

// The page takes ownership of the handle and frees it when the template is replaced, the site is
// removed or the page is destroyed. A template that does not parse is still kept, but the earlier
// page size stays.
void VOlePropertyPage::SetDialogResource(HGLOBAL hDialog) {
  FreeTemplateCopy();
  m_hDialog = hDialog;
  bool ok = false;
  const SIZE size = MeasureGlobalTemplate(m_hDialog, &ok);
  if (ok) m_sizePage = size;
}

int VOlePropertyPage::MessageBox(const char* lpszText, const char* lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : m_strPageName.GetString(),
                       nType);
}

void VOlePropertyPage::LoadDialogTemplate() {
  CString title;
  // Tries the page's own caption, then the shared untitled string, then a literal, so missing
  // string resources do not stop the page from loading.
  if (!title.LoadString(m_idCaption) && !title.LoadString(kIdsUntitledPage)) title = "Untitled";
  m_strPageName = title;

  HINSTANCE module = nullptr;
  size_t size = 0;
  const void* data = FindDialogResource(m_idDlg, &module, &size);
  // Without the resource a template given through SetDialogResource stays.
  if (data == nullptr) return;
  m_sizePage = SIZE{0, 0};
  HGLOBAL copy = MakeTemplateCopy(data, size);
  if (copy == nullptr) return;
  // The old copy is freed only once its replacement exists. If the copy fails, the old template
  // stays usable; m_sizePage is already zero by then, and MeasureTemplate fills it again.
  FreeTemplateCopy();
  m_hDialog = copy;
  m_hTemplateModule = module;
  bool ok = false;
  m_sizePage = MeasureGlobalTemplate(m_hDialog, &ok);
  SetHelpID(m_idDlg);
}

// Refreshes m_sizePage from the held copy, which may carry the property-sheet font, and only
// failing that from the raw resource. If neither parses, it returns FALSE and leaves the last
// known size alone.
BOOL VOlePropertyPage::MeasureTemplate() {
  bool ok = false;
  SIZE size = MeasureGlobalTemplate(m_hDialog, &ok);
  if (!ok) {
    HINSTANCE module = nullptr;
    size_t bytes = 0;
    const void* data = FindDialogResource(m_idDlg, &module, &bytes);
    VDialogTemplateInfo info;
    if (data != nullptr && ParseDialogTemplate(data, bytes, &info)) {
      size = DialogTemplateSizeInPixels(data, bytes);
      ok = true;
    }
  }
  if (ok) m_sizePage = size;
  return ok ? TRUE : FALSE;
}

BOOL VOlePropertyPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // FALSE keeps the dialog manager from giving a control the focus on creation; the page gets it
  // later through Show or a Tab from the frame.
  return FALSE;
}

// Does nothing, so that Esc cannot end the page as if it were a dialog of its own; closing is up
// to the frame.
void VOlePropertyPage::OnCancel() {}

// Asks for a brush in three steps: the control itself if this module wraps it, then the parent
// window, then default handling. The first nonzero answer wins, which lets a page take on its
// frame's colours.
HBRUSH VOlePropertyPage::OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) {
  // The colour messages are numbered in the order of the CTLCOLOR constants: CTLCOLOR_EDIT is 1,
  // which gives 0x0132 + 1 = 0x0133, WM_CTLCOLOREDIT.
  const UINT message = WM_CTLCOLORMSGBOX + nCtlColor;
  // A control of our own may answer its colours itself (reflection).
  CWnd* control = hWnd != nullptr ? CWnd::FromHandlePermanent(hWnd) : nullptr;
  if (control != nullptr && control != this) {
    const LRESULT brush = ::SendMessageA(hWnd, OCM__BASE + message, reinterpret_cast<WPARAM>(hDC),
                                         reinterpret_cast<LPARAM>(hWnd));
    if (brush != 0) return reinterpret_cast<HBRUSH>(brush);
  }
  HWND parent = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
  if (parent != nullptr) {
    const LRESULT brush = ::SendMessageA(parent, message, reinterpret_cast<WPARAM>(hDC),
                                         reinterpret_cast<LPARAM>(hWnd));
    if (brush != 0) return reinterpret_cast<HBRUSH>(brush);
  }
  return reinterpret_cast<HBRUSH>(Default());
}

// ---------------------------------------------------------------------------
// Dirty tracking

BOOL VOlePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const BOOL result = CDialog::OnCommand(wParam, lParam);
  // A zero lParam means a menu or accelerator command, which has no control whose value could have
  // changed.
  if (m_bInitializing || lParam == 0) return result;
  HWND control = reinterpret_cast<HWND>(lParam);
  char windowClass[100] = {};
  ::GetClassNameA(control, windowClass, sizeof windowClass);
  const UINT code = HIWORD(wParam);
  UINT id = LOWORD(wParam);
  DWORD flags = 0;
  if (Matches(kChangeTable, windowClass, code)) {
    const LONG_PTR type = ::GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK;
    if (::lstrcmpiA(windowClass, "button") == 0 &&
        (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)) {
      // A radio group is one value: its first button stands for it.
      for (HWND wnd = control; wnd != nullptr; wnd = ::GetWindow(wnd, GW_HWNDPREV)) {
        // The walk starts at the clicked button and goes backwards. With buttons 101 (WS_GROUP),
        // 102 and 103, a click on 103 marks 101 as dirty. If no window before it has WS_GROUP, the
        // clicked button's own id stays.
        if ((::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_GROUP) != 0) {
          id = static_cast<UINT>(::GetDlgCtrlID(wnd));
          break;
        }
      }
    }
    m_bDirty = TRUE;
    SetControlStatus(id, TRUE);
    flags |= PROPPAGESTATUS_DIRTY;
  }
  // Typing in an edit control reports only DIRTY, and leaving it afterwards reports only VALIDATE.
  // A button click is in both tables and reports both at once. Leaving an edit that was not
  // changed reports nothing, because its own entry is still clean. This test has to follow the
  // marking above, so that a click sees the mark it has just set.
  if (m_bDirty && Matches(kValidateTable, windowClass, code) && GetControlStatus(id))
    flags |= PROPPAGESTATUS_VALIDATE;
  if (flags != 0 && m_pPageSite != nullptr) m_pPageSite->OnStatusChange(flags);
  return result;
}

// ---------------------------------------------------------------------------
// Key routing

BOOL VOlePropertyPage::PreTranslateMessage(MSG* pMsg) {
  if (pMsg == nullptr || m_hWnd == nullptr) return FALSE;
  const bool key = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  // A key the frame takes is done; handing it on as well would run it twice.
  if (key && m_pPageSite != nullptr && m_pPageSite->TranslateAccelerator(pMsg) == S_OK) return TRUE;

  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd != nullptr && HasWindowClass(pMsg->hwnd, "Edit", 32)) {
    const LONG_PTR style = ::GetWindowLongPtrA(pMsg->hwnd, GWL_STYLE);
    const WPARAM vk = pMsg->wParam;
    // The character goes straight to the edit control; otherwise dialog handling would use Enter
    // to press the default button. VK_RETURN and the carriage return character are both 13, so
    // wParam can be passed on unchanged.
    if (vk == VK_RETURN && (style & ES_WANTRETURN) != 0) {
      ::SendMessageA(pMsg->hwnd, WM_CHAR, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
    // Esc in a multiline edit becomes a press of the sheet's Cancel button. The sheet is expected
    // two levels up, as the parent of the page's parent. The key is consumed even when no such
    // frame is found.
    if ((vk == VK_ESCAPE || vk == VK_CANCEL) && (style & ES_MULTILINE) != 0) {
      HWND parent = ::GetParent(m_hWnd);
      HWND frame = parent != nullptr ? ::GetParent(parent) : nullptr;
      // The press is a property-sheet message: only a dialog frame gets it.
      if (frame != nullptr && HasWindowClass(frame, "#32770", 32))
        ::PostMessageA(frame, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return TRUE;
    }
    if (vk == VK_TAB && (style & ES_MULTILINE) != 0) {
      // GetKeyState sets the high bit while a key is down, which makes the SHORT negative.
      const BOOL backwards = ::GetKeyState(VK_SHIFT) < 0;
      HWND next = ::GetNextDlgTabItem(m_hWnd, pMsg->hwnd, backwards);
      HWND sibling = pMsg->hwnd;
      do {
        // This walk does not wrap, unlike GetNextDlgTabItem. From the last tab stop it ends at
        // null while next is the page's first stop, and that difference shows that the edge has
        // been reached.
        sibling = ::GetWindow(sibling, backwards ? GW_HWNDPREV : GW_HWNDNEXT);
      } while (sibling != nullptr && (::GetWindowLongPtrA(sibling, GWL_STYLE) & WS_TABSTOP) == 0);
      if (sibling != next) {
        // The page's tab order would wrap: the focus leaves the page.
        HWND parent = ::GetParent(m_hWnd);
        HWND frame = parent != nullptr ? ::GetParent(parent) : nullptr;
        HWND target = frame != nullptr ? ::GetNextDlgTabItem(frame, parent, backwards) : nullptr;
        if (target != nullptr) ::SetFocus(target);
        return TRUE;
      }
    }
  }

  // An Alt key aimed at a window outside the page is presented as if sent to the page's first
  // child, so that the base class's dialog handling can match it against this page's mnemonics.
  if (pMsg->message == WM_SYSKEYDOWN && pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) {
    HWND first = ::GetWindow(m_hWnd, GW_CHILD);
    if (first != nullptr) {
      HWND saved = pMsg->hwnd;
      pMsg->hwnd = first;
      const BOOL handled = CDialog::PreTranslateMessage(pMsg);
      // The message belongs to the caller, who may go on to dispatch it, so its real target is
      // restored.
      pMsg->hwnd = saved;
      return handled;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// Moves the focus into the page or out of it on Tab. S_OK means the key is used up: a control
// received the focus or the frame took the key. S_FALSE means the Tab stays inside the page, and
// TranslateAccelerator then passes it on to PreTranslateMessage.
HRESULT VOlePropertyPage::TabAccelerator(MSG* pMsg) {
  const BOOL backwards = ::GetKeyState(VK_SHIFT) < 0;
  HWND focus = ::GetFocus();
  if (focus == nullptr || (focus != m_hWnd && !::IsChild(m_hWnd, focus))) {
    // The frame hands the focus to the page.
    HWND child = ::GetWindow(m_hWnd, GW_CHILD);
    // Shift+Tab enters the page from its end, so the search starts at the last child and runs
    // backwards.
    if (child != nullptr && backwards) child = ::GetWindow(child, GW_HWNDLAST);
    for (; child != nullptr; child = ::GetWindow(child, backwards ? GW_HWNDPREV : GW_HWNDNEXT)) {
      if (IsUsableTabStop(child)) {
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(child), TRUE);
        return S_OK;
      }
    }
    return S_FALSE;
  }
  const LRESULT code = ::SendMessageA(focus, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(pMsg));
  // The focused control uses Tab itself, as a multiline edit does, so the key is not treated as
  // leaving the page.
  if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0) return S_FALSE;
  // The focus may sit in a nested window, such as the edit inside a combo box. The sibling search
  // needs the direct child of the page that contains it.
  HWND top = focus;
  while (top != nullptr && ::GetParent(top) != m_hWnd) top = ::GetParent(top);
  // Happens when the page window itself has the focus: the climb starts above its children and
  // runs out of parents.
  if (top == nullptr) return S_FALSE;
  for (HWND wnd = ::GetWindow(top, backwards ? GW_HWNDPREV : GW_HWNDNEXT); wnd != nullptr;
       wnd = ::GetWindow(wnd, backwards ? GW_HWNDPREV : GW_HWNDNEXT)) {
    // Another stop lies ahead in this direction, so ordinary dialog navigation can handle the key.
    if (IsUsableTabStop(wnd)) return S_FALSE;
  }
  // On the last tab stop: the focus leaves the page through the frame.
  const LRESULT defId = ::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0);
  // The high word tells whether the page has a default button and the low word holds its id. An
  // enabled one receives the focus before the frame is asked to take over.
  if (HIWORD(defId) == DC_HASDEFID) {
    HWND button = ::GetDlgItem(m_hWnd, LOWORD(defId));
    if (button != nullptr && ::IsWindowEnabled(button))
      ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
  }
  if (m_pPageSite != nullptr && m_pPageSite->TranslateAccelerator(pMsg) == S_OK) return S_OK;
  return S_FALSE;
}

LRESULT VOlePropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The system uses the low four bits of wParam internally, so they are masked off before
  // comparing. SC_KEYMENU is not offered to the site and goes directly to the base class.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU && m_pPageSite != nullptr) {
    MSG msg{m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
    const DWORD pos = ::GetMessagePos();
    // The casts through short keep the sign: on a monitor left of the primary one, 0xFFF6 must
    // become -10 and not 65526.
    msg.pt = POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    // Returning here keeps the system command from being carried out a second time by the page.
    if (m_pPageSite->TranslateAccelerator(&msg) == S_OK) return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// IPropertyPage

STDMETHODIMP VOlePropertyPage::XPropertyPage::SetPageSite(IPropertyPageSite* pPageSite) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    if (pPageSite != nullptr) {
      if (pThis->m_pPageSite != nullptr) pThis->m_pPageSite->Release();
      pThis->m_pPageSite = pPageSite;
      pPageSite->AddRef();
      // Runs on each non-null site, so the title and template are read again whenever the page is
      // attached.
      pThis->LoadDialogTemplate();
    } else {
      // A null site detaches the page. Releasing the site here matters because frame and page hold
      // references to each other and would otherwise keep each other alive.
      pThis->FreeTemplateCopy();
      pThis->DeleteControlTable();
      if (pThis->m_pPageSite != nullptr) pThis->m_pPageSite->Release();
      pThis->m_pPageSite = nullptr;
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pRect == nullptr) return E_POINTER;
  try {
    // Also covers what the dialog's own initialisation fills in.
    const BOOL wasInitializing = pThis->m_bInitializing;
    pThis->m_bInitializing = TRUE;
    BOOL created = FALSE;
    // The held copy comes first, since it may carry the adjusted font; the resource is used when
    // there is no copy or it cannot be locked.
    const void* copy = pThis->m_hDialog != nullptr ? ::GlobalLock(pThis->m_hDialog) : nullptr;
    if (copy != nullptr) {
      created = pThis->CreateFromTemplate(static_cast<LPCDLGTEMPLATE>(copy), hWndParent,
                                          pThis->m_hTemplateModule);
      ::GlobalUnlock(pThis->m_hDialog);
    } else {
      HINSTANCE module = nullptr;
      LPCDLGTEMPLATE resource = pThis->FindTemplate(&module);
      if (resource != nullptr) created = pThis->CreateFromTemplate(resource, hWndParent, module);
    }
    if (!created) {
      pThis->m_bInitializing = wasInitializing;
      return E_FAIL;
    }
    ::MoveWindow(pThis->m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left,
                 pRect->bottom - pRect->top, TRUE);
    // Has to come before the flag is cleared, or filling the controls would be reported to the
    // site as edits by the user.
    pThis->UpdateData(FALSE);
    pThis->m_bInitializing = FALSE;
    // Needs the finished window, because it lists the controls that exist now; each activation
    // therefore starts with all of them clean.
    pThis->BuildControlTable();
  } catch (...) {
    pThis->m_bInitializing = FALSE;
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Deactivate() {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The template copy survives, so the page can be activated again without a new site.
  if (pThis->m_hWnd != nullptr) pThis->DestroyWindow();
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  if (pPageInfo == nullptr) return E_POINTER;
  // The result can be ignored: on failure m_sizePage still holds the last known size.
  pThis->MeasureTemplate();
  // The three strings are task memory that the caller must free; one that could not be copied is
  // null, and the call still succeeds.
  pPageInfo->pszTitle = TaskWideCopy(pThis->m_strPageName);
  pPageInfo->size = pThis->m_sizePage;
  pPageInfo->pszDocString = TaskWideCopy(pThis->m_strDocString);
  pPageInfo->pszHelpFile = TaskWideCopy(pThis->m_strHelpFile);
  pPageInfo->dwHelpContext = pThis->m_dwHelpContext;
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::SetObjects(ULONG, IUnknown**) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The object list is not used here; the controls are just refilled from the members, and nothing
  // happens while there is no window.
  pThis->FillControls();
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Show(UINT nCmdShow) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  if (pThis->m_hWnd == nullptr) return S_OK;
  ::ShowWindow(pThis->m_hWnd, static_cast<int>(nCmdShow));
  // Only SW_SHOWNORMAL moves the focus to the page; SW_SHOW makes it visible and leaves the focus
  // where it is.
  if (nCmdShow == SW_SHOWNORMAL) ::SetFocus(pThis->m_hWnd);
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Move(LPCRECT pRect) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  if (pRect == nullptr) return E_POINTER;
  if (pThis->m_hWnd != nullptr)
    ::MoveWindow(pThis->m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left,
                 pRect->bottom - pRect->top, TRUE);
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::IsPageDirty() {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  return pThis->m_bDirty ? S_OK : S_FALSE;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Apply() {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    // Without a window the members already hold the last values.
    if (pThis->m_hWnd != nullptr && !pThis->UpdateData(TRUE)) return E_FAIL;
    // Only a result of exactly 1 counts as applied. After any other value the page and its
    // controls stay dirty, so the changes can be applied again.
    if (pThis->OnApply() == 1) {
      pThis->m_bDirty = FALSE;
      for (int i = 0; i < pThis->m_nControls; ++i) pThis->m_pStatus[i].dirty = FALSE;
    }
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::Help(LPCOLESTR) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return pThis->OnHelp() ? S_OK : S_FALSE;
  } catch (...) {
    return S_FALSE;
  }
}

STDMETHODIMP VOlePropertyPage::XPropertyPage::TranslateAccelerator(MSG* pMsg) {
  METHOD_PROLOGUE(VOlePropertyPage, PropertyPage)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pMsg == nullptr) return E_POINTER;
  if (pThis->m_hWnd == nullptr) return S_FALSE;
  try {
    // Ctrl+Tab is left out because property sheets use it to change pages; a non-negative key
    // state means Ctrl is up.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && ::GetKeyState(VK_CONTROL) >= 0) {
      if (pThis->TabAccelerator(pMsg) == S_OK) return S_OK;
    }
    return pThis->PreTranslateMessage(pMsg) ? S_OK : S_FALSE;
  } catch (...) {
    return S_FALSE;
  }
}
