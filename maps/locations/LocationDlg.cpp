// LocationDlg: icon list from "bmp\*.bmp", preview drawing, and taking the
// values over only once all of them passed.
#include "maps/locations/LocationDlg.h"

#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "res/NavrelResource.h"

// Edits one location in a modal dialog. The constructor copies text and position into members, the
// data exchange moves them between members and controls, and OnOK writes them back together with
// the chosen icon name. OnInitDialog fetches the module directory that fills the icon list; the
// same directory plus the combo box's text gives the path of the bitmap drawn in the preview.
LocationDlg::LocationDlg(CWnd* pParent, ILocationMapSite* pMapWnd, VGPSLocation* pLocation)
    : CDialog(IDD, pParent), m_pMapWnd(pMapWnd), m_pLocation(pLocation) {
  if (m_pLocation != nullptr) {
    m_strText = m_pLocation->m_strText;
    // Stored micro-degrees are edited as degrees, so 9500000 becomes 9.5; OnOK multiplies back.
    m_dLongitude = m_pLocation->m_nX / 1000000.0;
    m_dLatitude = m_pLocation->m_nY / 1000000.0;
  }
}

void LocationDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOC_ICON, m_comboIcon);
  DDX_Text(pDX, IDC_LOC_LONGITUDE, m_dLongitude);
  DDX_Text(pDX, IDC_LOC_LATITUDE, m_dLatitude);
  DDX_Text(pDX, IDC_LOC_TEXT, m_strText);
}

BOOL LocationDlg::OnInitDialog() {
  // The module directory as the map window holds it (the control's module).
  if (m_pMapWnd != nullptr) m_strModuleDir = m_pMapWnd->GetModuleDirectory();

  HWND combo = GetDlgItemHwnd(IDC_LOC_ICON);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // A full pattern instead of changing the process's current directory.
  CString pattern = m_strModuleDir + "bmp\\*.bmp";
  ::SendMessageA(combo, CB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(pattern.GetString()));
  // CB_ERR remains both for an empty icon name and for one missing from the list; either way entry
  // 0 is selected below.
  LRESULT selection = CB_ERR;
  const CString icon = m_pLocation != nullptr ? m_pLocation->m_strBitmap : CString();
  if (!icon.IsEmpty()) {
    selection = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(icon.GetString()));
  }
  ::SendMessageA(combo, CB_SETCURSEL, selection != CB_ERR ? static_cast<WPARAM>(selection) : 0, 0);
  ::EnableWindow(combo, TRUE);
  return CDialog::OnInitDialog();
}

void LocationDlg::OnOK() {
  // One validation; the location changes only when every value passed.
  if (!UpdateData(TRUE)) return;
  if (m_pLocation != nullptr) {
    m_pLocation->m_nX = Base::TruncToInt32(m_dLongitude * 1000000.0);
    m_pLocation->m_nY = Base::TruncToInt32(m_dLatitude * 1000000.0);
    m_pLocation->m_strText = m_strText;
    // The data exchange carries only the text and the two coordinates, so the icon name is read
    // from the combo box here.
    CWnd combo(GetDlgItemHwnd(IDC_LOC_ICON));
    m_pLocation->m_strBitmap = combo.GetWindowText();
    // The control belongs to the dialog, so the temporary wrapper gives up the handle before its
    // destructor runs.
    combo.m_hWnd = nullptr;
  }
  EndDialog(IDOK);
}

BOOL LocationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Notifications of the icon box end here whatever their code; only a changed selection redraws
  // the preview.
  if (id == IDC_LOC_ICON) {
    if (code == CBN_SELCHANGE) OnSelChangeIcon();
    return TRUE;
  }
  if (id == IDHELP && code == BN_CLICKED) {
    if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL LocationDlg::OnHelpInfo(HELPINFO*) {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
  return TRUE;
}

BOOL LocationDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // For WM_DRAWITEM wParam is the control's id, so other owner-drawn controls go on to the base
  // class.
  if (message == WM_DRAWITEM && wParam == IDC_LOC_PREVIEW) {
    OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    *pResult = TRUE;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void LocationDlg::OnSelChangeIcon() {
  HWND preview = GetDlgItemHwnd(IDC_LOC_PREVIEW);
  ::InvalidateRect(preview, nullptr, TRUE);
  ::UpdateWindow(preview);
}

CString LocationDlg::SelectedIconPath() const {
  HWND combo = GetDlgItemHwnd(IDC_LOC_ICON);
  CString name;
  const int length = ::GetWindowTextLengthA(combo);
  // With no text the result is just the "bmp\" directory, which loads as no bitmap, and the
  // preview stays blank.
  if (length > 0) {
    ::GetWindowTextA(combo, name.GetBuffer(length), length + 1);
    name.ReleaseBuffer();
  }
  return m_strModuleDir + "bmp\\" + name;
}

bool LocationDlg::PreviewRect(int right, int bottom, int w, int h, RECT& dest) {
  // Also keeps the divisions by h and q below from meeting zero.
  if (w <= 0 || h <= 0) return false;
  int cx = w;
  int cy = h;
  // A negative centred offset means the bitmap is too large. For 200 x 100 in a 100 x 100 preview,
  // 50 - 100 is negative and q is 2.0, so cx is 100 and cy 50, giving left 0, top 25, right 100,
  // bottom 75.
  if (right / 2 - w / 2 < 0 || bottom / 2 - h / 2 < 0) {
    const double q = static_cast<double>(w) / h;
    if (q < 1.0) {
      cx = Base::TruncToInt32(bottom * q);
      cy = bottom;
    } else {
      cx = right;
      cy = Base::TruncToInt32(right / q);
    }
  }
  dest.left = right / 2 - cx / 2;
  dest.top = bottom / 2 - cy / 2;
  dest.right = dest.left + cx;
  dest.bottom = dest.top + cy;
  return true;
}

void LocationDlg::OnDrawItem(const DRAWITEMSTRUCT* item) {
  if (item == nullptr) return;
  Base::UniqueBitmap icon(static_cast<HBITMAP>(
      ::LoadImageA(nullptr, SelectedIconPath(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
  ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  // The background is already painted, so a failed load leaves an empty preview instead of the
  // previous icon.
  if (!icon) return;
  BITMAP info{};
  if (::GetObjectA(icon.Get(), sizeof info, &info) == 0) return;
  RECT dest;
  if (!PreviewRect(item->rcItem.right, item->rcItem.bottom, info.bmWidth, info.bmHeight, dest)) {
    return;
  }
  Base::MemoryDC memory(item->hDC);
  // Destructors run in reverse order: the selection ends before the memory DC goes, and the bitmap
  // is released last.
  Base::SelectObjectScope select(memory, icon.Get());
  ::SetStretchBltMode(item->hDC, COLORONCOLOR);
  ::StretchBlt(item->hDC, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
               memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
}
