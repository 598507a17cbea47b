// CDialog: creation from a template with the object bound before the first
// message, the module's modal loop, OK/Cancel defaults, and data exchange.
#include "platform/ole/Dialog.h"

#include <clocale>

#include "util/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"

namespace {

// Every message goes through the bound window's procedure first; what it
// passes to the dialog class comes here and gets the dialog manager's defaults.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The message of id (the fallback where no module has it) with its "%1" and
// "%2" filled in.
CString ExchangeText(UINT id, const char* fallback, std::initializer_list<const char*> inserts = {}) {
  // The inserts are borrowed pointers, so the strings behind them must live until this call
  // returns.
  CString format;
  if (!format.LoadString(id)) format = fallback;
  CString text;
  AfxFormatStrings(text, format, inserts.begin(), static_cast<int>(inserts.size()));
  return text;
}

// Never returns, because Fail throws; callers rely on this and store their value right after the
// check. The message comes first, so the focus moves to the control after the box has closed.
void FailWithMessage(CDataExchange* pDX, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Leading and trailing blanks are allowed around a number, nothing else.
bool OnlyBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

bool ParseSigned(const char* text, long long minVal, long long maxVal, long long& out) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // end == text means no digits at all, as in an empty field. "12 " passes, while "12a" fails
  // because the rest is not blank. The output stays untouched on failure.
  if (end == text || errno == ERANGE || !OnlyBlanks(end)) return false;
  if (v < minVal || v > maxVal) return false;
  out = v;
  return true;
}

bool ParseUnsigned(const char* text, unsigned long long maxVal, unsigned long long& out) {
  // Blanks are skipped by hand so that the sign test below sees the first real character, as in "
  // -1".
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '-') return false;  // strtoull would wrap a negative number
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(p, &end, 10);
  if (end == p || errno == ERANGE || !OnlyBlanks(end) || v > maxVal) return false;
  out = v;
  return true;
}

// Numbers in dialogs are read and shown with "." whatever C locale the host
// or a system dialog left behind.
bool ParseDouble(const char* text, double& out) {
  double v = 0.0;
  const char* end = nullptr;
  // Infinities and NaN are refused as well, so the range checks that follow work on ordinary
  // numbers.
  if (!Base::ScanDouble(text, v, &end) || !OnlyBlanks(end) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

CString FormatDouble(double value, int precision) {
  CString text;
  // printf takes the decimal point from the C locale, so a comma is turned back into "." below. A
  // separator of more than one byte is left as it is.
  text.Format("%.*g", precision, value);
  const char* point = std::localeconv()->decimal_point;
  if (point && point[0] && point[0] != '.' && !point[1]) text.Replace(point[0], '.');
  return text;
}

CString ControlText(HWND hWnd) {
  CWnd wrapper(hWnd);
  CString text = wrapper.GetWindowText();
  // The wrapper only borrowed the control, so it lets go of the handle before its destructor runs.
  wrapper.m_hWnd = nullptr;
  return text;
}

// Transfers one signed number in the direction given by m_bSaveAndValidate. The limits must fit T,
// since they are what makes the narrowing cast lossless; on bad input the exception leaves value
// unchanged.
template <typename T>
void ExchangeSigned(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long parsed = 0;
    if (!ParseSigned(ControlText(hWnd), minVal, maxVal, parsed)) {
      FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_INT, "Please enter an integer."));
    }
    value = static_cast<T>(parsed);
  } else {
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    ::SetWindowTextA(hWnd, text);
  }
}

// The unsigned counterpart: the upper limit keeps the cast to T lossless, and a minus sign is
// refused even for "-0".
template <typename T>
void ExchangeUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long maxVal) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    unsigned long long parsed = 0;
    if (!ParseUnsigned(ControlText(hWnd), maxVal, parsed)) {
      FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_UINT, "Please enter a positive integer."));
    }
    value = static_cast<T>(parsed);
  } else {
    CString text;
    text.Format("%llu", static_cast<unsigned long long>(value));
    ::SetWindowTextA(hWnd, text);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) noexcept
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate),
      m_pParentWnd(pParentWnd) {}

CDialog::CDialog(const char* lpszTemplateName, CWnd* pParentWnd) noexcept
    : m_pParentWnd(pParentWnd) {
  // A resource number packed into the pointer is kept as it is and must not be read as text; a
  // null pointer also takes this branch. A real name is copied, so the caller's buffer need not
  // outlive the constructor.
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
  } else {
    try {
      m_strTemplateName = lpszTemplateName;
      m_lpszTemplateName = m_strTemplateName;
    } catch (...) {
      // The constructor is noexcept, so a failed copy shows up later: without a name FindTemplate
      // returns null, Create gives FALSE and DoModal gives -1.
      m_lpszTemplateName = nullptr;
    }
  }
}

CDialog::~CDialog() = default;

// Returns the template inside the module's resource data, which the caller must not free. The
// module it was found in goes to phInstance, because the dialog has to be created with that same
// instance.
LPCDLGTEMPLATE CDialog::FindTemplate(HINSTANCE* phInstance) const {
  if (m_lpszTemplateName == nullptr) return nullptr;
  HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  if (hInst == nullptr) return nullptr;
  HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG);
  if (hRes == nullptr) return nullptr;
  HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
  if (hGlobal == nullptr) return nullptr;
  if (phInstance != nullptr) *phInstance = hInst;
  return static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal));
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent, HINSTANCE hInstance) {
  // One object serves one window at a time, so a second creation while the first window exists is
  // refused.
  if (lpTemplate == nullptr || m_hWnd != nullptr) return FALSE;
  if (hInstance == nullptr) hInstance = AfxGetResourceHandle();
  HWND hWnd = nullptr;
  {
    // The scope covers just the creation call, so that the new window is bound to this object
    // before its first message and WM_INITDIALOG already reaches OnWndMsg.
    CWnd::CreateHookScope hook(this);
    hWnd = ::CreateDialogIndirectParamA(hInstance, lpTemplate, hWndParent, AfxDlgProc, 0);
  }
  if (hWnd == nullptr) {
    // Creation can fail after the hook has bound the window. Undoing the binding lets the same
    // object be created again.
    if (m_hWnd != nullptr) Detach();
    m_pfnSuper = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(const char* lpszTemplateName, CWnd* pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_lpszTemplateName = lpszTemplateName;
    // A numeric template id doubles as the help id, unless the constructor already set one.
    if (m_nIDHelp == 0) m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  } else if (lpszTemplateName != nullptr) {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
  // A null parent keeps the one given to the constructor.
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
  HINSTANCE hInst = nullptr;
  LPCDLGTEMPLATE lpTemplate = FindTemplate(&hInst);
  if (lpTemplate == nullptr) return FALSE;
  return CreateFromTemplate(lpTemplate, m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr,
                            hInst);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd,
                             HINSTANCE hInstance) {
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
  return CreateFromTemplate(lpDialogTemplate,
                            m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr, hInstance);
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd, HINSTANCE hInstance) {
  if (hDialogTemplate == nullptr) return FALSE;
  // The memory stays locked only for the creation, since the dialog manager does not need the
  // template afterwards.
  auto lpTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
  if (lpTemplate == nullptr) return FALSE;
  const BOOL created = CreateIndirect(lpTemplate, pParentWnd, hInstance);
  ::GlobalUnlock(hDialogTemplate);
  return created;
}

// Stores the pointer without a copy, so the template must stay valid until DoModal has created the
// window. DoModal prefers it to a named template.
void CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
}

INT_PTR CDialog::DoModal() {
  // Refuses to start while the object has a window or its loop is still running; -1 is also the
  // answer for every other failure.
  if (m_hWnd != nullptr || m_bInModalLoop) return -1;
  HINSTANCE hInst = nullptr;
  LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate;
  if (lpTemplate == nullptr) lpTemplate = FindTemplate(&hInst);
  if (lpTemplate == nullptr) return -1;

  HWND hWndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  if (hWndOwner != nullptr) {
    // A parent may be a child window, such as a control in a page. Disabling its top-level window
    // is what blocks input to everything around the dialog.
    HWND root = ::GetAncestor(hWndOwner, GA_ROOT);
    if (root != nullptr) hWndOwner = root;
  }
  bool ownerDisabled = false;
  // Remembers whether the owner was enabled here. One that was already disabled, for example by an
  // outer modal dialog, must stay disabled afterwards.
  if (hWndOwner != nullptr && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    ownerDisabled = true;
  }

  // The state is set before the window is created, because OnInitDialog runs during creation and
  // its EndDialog must find m_bInModalLoop set and its result must not be overwritten.
  m_bEndModal = FALSE;
  m_nModalResult = -1;
  m_bInModalLoop = TRUE;
  if (!CreateFromTemplate(lpTemplate, hWndOwner, hInst)) {
    m_bInModalLoop = FALSE;
    // Without this, a failed creation would leave the owner disabled for good.
    if (ownerDisabled) ::EnableWindow(hWndOwner, TRUE);
    return -1;
  }
  // OnInitDialog may already have ended it.
  if (!m_bEndModal && m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);

  while (!m_bEndModal && m_hWnd != nullptr) {
    MSG msg;
    // No window filter, so the thread's other windows keep getting their messages while the dialog
    // is up.
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The thread is ending: let the outer loop see WM_QUIT too.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // The dialog and its parents see each message first; one they consume, such as a navigation
    // key, is neither translated nor dispatched.
    if (!CWnd::WalkPreTranslateTree(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  m_bInModalLoop = FALSE;
  // When the loop stopped without EndDialog, through WM_QUIT, a GetMessage error or a destroyed
  // window, the result is -1.
  const int result = m_bEndModal ? m_nModalResult : -1;
  // The owner first, so activation returns to it and not to another window.
  if (ownerDisabled) ::EnableWindow(hWndOwner, TRUE);
  // The window may already be gone if it was destroyed inside the loop. It is hidden first,
  // without activating or moving anything.
  if (m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
  }
  return result;
}

void CDialog::EndDialog(int nResult) {
  // Only records the result and the flag; DoModal destroys the window after its loop ends, so the
  // caller may go on using it until then.
  if (m_bInModalLoop) {
    m_nModalResult = nResult;
    m_bEndModal = TRUE;
    // Wakes the loop even when no other message is on the way.
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    return;
  }
  if (m_hWnd != nullptr) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
  // Fills the controls from the members. An override that sets up controls by hand should keep in
  // mind that this call writes to them.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When a field is refused the dialog stays open, with the message already shown by the exchange.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// One pass of DoDataExchange in the given direction. The first failed field ends the pass by
// exception, so fields before it are already stored and those after it keep their old values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  try {
    // Only Failure is turned into FALSE; other exceptions go on to the caller.
    DoDataExchange(&dx);
  } catch (const CDataExchange::Failure&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) { return PreTranslateInput(pMsg); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The message map comes first, so a class with its own handler for IDOK or IDCANCEL replaces the
  // defaults below.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nCode != CN_COMMAND || (nID != IDOK && nID != IDCANCEL)) return FALSE;
  // With a handler info the caller only asks whether the command has a handler, so nothing is
  // executed.
  if (pHandlerInfo != nullptr) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pmf = nullptr;
    pHandlerInfo->pEntry = nullptr;
    return TRUE;
  }
  if (nID == IDOK) OnOK();
  else OnCancel();
  return TRUE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_INITDIALOG) {
    // The default handling runs before OnInitDialog, and OnInitDialog's answer becomes the message
    // result: TRUE lets the dialog manager set the initial focus, FALSE keeps the focus the
    // override chose.
    Default();
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWnd = m_pDlgWnd != nullptr ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
  if (hWnd == nullptr) {
    // A missing control is a fault of the page, not of the user's input.
    throw Failure();
  }
  // Remembered for the check that follows: a DDV_ call has no control id and blames the control
  // prepared last, so it must come directly after the DDX_ call of its field.
  m_hWndLastControl = hWnd;
  m_bEditLastControl = FALSE;
  return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND hWnd = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it. It permits the edit messages EM_SETSEL and
  // EM_LIMITTEXT to be sent to this control.
  m_bEditLastControl = TRUE;
  return hWnd;
}

void CDataExchange::Fail() {
  // While saving, the user is taken to the faulty control, with its whole text selected for
  // retyping. In the other direction there is no input to correct, so only the exception remains.
  if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw Failure();
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeSigned(pDX, nIDC, value, INT_MIN, INT_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  ExchangeSigned(pDX, nIDC, value, LONG_MIN, LONG_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  ExchangeUnsigned(pDX, nIDC, value, UINT_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) {
  ExchangeUnsigned(pDX, nIDC, value, ULONG_MAX);
}

// Shown with 15 significant digits, so 0.1 appears as "0.1" and not with the rounding tail that 17
// digits would reveal. Loading and saving can therefore change the last bits of a value.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double parsed = 0.0;
    if (!ParseDouble(ControlText(hWnd), parsed)) {
      FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_REAL, "Please enter a number."));
    }
    value = parsed;
  } else {
    ::SetWindowTextA(hWnd, FormatDouble(value, 15));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  // Goes through the double version for parsing and display; value itself changes only after the
  // range check below.
  double wide = value;
  DDX_Text(pDX, nIDC, wide);
  if (pDX->m_bSaveAndValidate) {
    // A finite double can still be too large for a float: 1e39 parses, but is refused here before
    // the narrowing cast.
    if (std::fabs(wide) > 3.402823466e38) {
      FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_REAL, "Please enter a number."));
    }
    value = static_cast<float>(wide);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = ControlText(hWnd);
  } else {
    ::SetWindowTextA(hWnd, value);
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // The states are 0 unchecked, 1 checked and 2 indeterminate. In the other direction a value
    // outside 0 to 2, such as 5, is shown as unchecked.
    value = static_cast<int>(::SendMessageA(hWnd, BM_GETCHECK, 0, 0));
  } else {
    const int state = (value >= 0 && value <= 2) ? value : 0;
    ::SendMessageA(hWnd, BM_SETCHECK, static_cast<WPARAM>(state), 0);
  }
}

// Maps a group of radio buttons to a zero-based index; nIDC must name the group's first button.
// With three buttons, 1 checks the second and clears the others, and -1 clears all three.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group: from the first button up to the next window with WS_GROUP.
  for (HWND item = hWnd; item != nullptr; item = ::GetWindow(item, GW_HWNDNEXT)) {
    if (item != hWnd && (::GetWindowLongPtrA(item, GWL_STYLE) & WS_GROUP) != 0) break;
    // Other controls in the group, such as a label between two buttons, are passed over without
    // using up an index.
    if ((::SendMessageA(item, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) == 0) continue;
    if (pDX->m_bSaveAndValidate) {
      // The first checked button decides; with none checked the value stays -1.
      if (value == -1 && ::SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(item, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // CB_GETCURSEL gives -1 when nothing is selected, and storing -1 back clears the selection, so
    // "none" survives a round trip.
    index = static_cast<int>(::SendMessageA(hWnd, CB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageA(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  // Prepared as a plain control, not as an edit, so a DDV_MaxChars after it sends no length limit
  // and a failure selects no text.
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    value = ControlText(hWnd);
  } else {
    // Select the first item that starts with the text, else just show the text.
    const LRESULT found =
        ::SendMessageA(hWnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (found == CB_ERR) ::SetWindowTextA(hWnd, value);
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    // For a single-selection list; -1 stands for no selection in both directions.
    index = static_cast<int>(::SendMessageA(hWnd, LB_GETCURSEL, 0, 0));
  } else {
    ::SendMessageA(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // DoDataExchange runs on every UpdateData, but a control may be subclassed only once. The first
  // pass binds it in either direction and later ones leave here.
  if (rControl.m_hWnd != nullptr) return;
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(hWnd)) throw CDataExchange::Failure();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // The bounds are inclusive, and nothing is checked while loading. The preceding DDX_Text has
  // already stored the value, so the member keeps the refused number even though UpdateData
  // returns FALSE.
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString lo, hi;
  lo.Format("%d", minVal);
  hi.Format("%d", maxVal);
  // The pointers taken from lo and hi stay valid because both strings outlive the call.
  FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.", {lo, hi}));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString lo, hi;
  lo.Format("%u", minVal);
  hi.Format("%u", maxVal);
  FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2.", {lo, hi}));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString lo, hi;
  // Uses the same digits and decimal point as DDX_Text, so the limits read the way the user has to
  // type them.
  lo = FormatDouble(minVal, 15);
  hi = FormatDouble(maxVal, 15);
  FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2.", {lo, hi}));
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (!pDX->m_bSaveAndValidate) {
    // While loading, the limit is handed to the edit control so that typing stops there. That
    // works only right after a DDX_Text, which leaves its edit as the last control.
    if (pDX->m_hWndLastControl != nullptr && pDX->m_bEditLastControl) {
      ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
    return;
  }
  // Still needed when saving, since the edit's limit restrains typing but not text set by the
  // program. Exactly nChars characters are accepted.
  if (value.GetLength() <= nChars) return;
  CString limit;
  limit.Format("%d", nChars);
  FailWithMessage(pDX, ExchangeText(AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters.", {limit}));
}
