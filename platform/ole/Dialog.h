// CDialog: a dialog from a template found through the resource chain (or
// given in memory), as a modeless window (Create) or modal with the module's
// own loop (DoModal), so that PreTranslateMessage of every window on the way
// runs for each message. CDataExchange and the DDX/DDV functions move values
// between controls and members (UpdateData).
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/ole/Wnd.h"

class CDataExchange;

// Texts of failed data exchanges: a language library may hold them under
// these ids ("%1", "%2" stand for the limits); otherwise English is used.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_UINT 0xF116

class CDialog : public CWnd {
 public:
  CDialog() noexcept = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) noexcept;
  explicit CDialog(const char* lpszTemplateName, CWnd* pParentWnd = nullptr) noexcept;
  ~CDialog() override;

  // Modeless: a child when the template has WS_CHILD. FALSE when the template
  // is not found or the window could not be made.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(const char* lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                      HINSTANCE hInstance = nullptr);
  BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr,
                      HINSTANCE hInstance = nullptr);

  // DoModal from an in-memory template instead of the named one (not copied:
  // it must outlive DoModal).
  void InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog: the owner (the parent's top-level window, else the
  // active window) is disabled, messages go GetMessage -> PreTranslateMessage
  // walk (CDialog's own one does IsDialogMessage) -> Translate/Dispatch until
  // EndDialog; the owner is enabled again before the dialog is destroyed.
  // The EndDialog code, or -1 when the dialog could not be made or its
  // window went away without EndDialog (WM_QUIT is posted on again).
  virtual INT_PTR DoModal();
  // Ends a modal dialog with nResult; hides a modeless one.
  void EndDialog(int nResult);

  // WM_INITDIALOG: fills the controls (UpdateData(FALSE)); TRUE lets the
  // dialog manager set the focus.
  virtual BOOL OnInitDialog();
  // IDOK: UpdateData(TRUE), then EndDialog(IDOK) when it passed.
  virtual void OnOK();
  // IDCANCEL (also Escape and the close box): EndDialog(IDCANCEL).
  virtual void OnCancel();

  // Controls -> members (TRUE) or members -> controls (FALSE). FALSE when a
  // value did not pass; the user has been told and the focus is on the control.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }
  BOOL IsInModalLoop() const { return m_bInModalLoop; }

  // The template's name: a numeric id through MAKEINTRESOURCE, or text.
  const char* m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // Makes the window from a template; the object is bound before its first message.
  BOOL CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent, HINSTANCE hInstance);
  // The template of m_lpszTemplateName through the resource chain, with its module.
  LPCDLGTEMPLATE FindTemplate(HINSTANCE* phInstance) const;

 private:
  CString m_strTemplateName;  // holds a text template name
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
  BOOL m_bInModalLoop = FALSE;
  BOOL m_bEndModal = FALSE;
  int m_nModalResult = -1;
};

// ---------------------------------------------------------------------------
// One data exchange run. A failing DDX/DDV call tells the user, puts the
// focus on the control and ends the run (DoDataExchange returns early;
// UpdateData answers FALSE).
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) noexcept
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  // The control nIDC of the dialog, remembered for the focus on failure;
  // null (and a failed run) when the dialog has none.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Puts the focus on the last prepared control and ends the run.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // What Fail throws; caught by UpdateData only.
  struct Failure {};
};

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
// 15 significant digits on the way to the control.
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of the group (the one with WS_GROUP); the index
// of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a combo box, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Subclasses the control into rControl on the first run.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Range checks after the DDX of the same control (only when saving).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
