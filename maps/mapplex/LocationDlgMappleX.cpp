// LocationDlgMappleX: the control's icons as a list with a preview, degrees
// to units, and taking the values over only once all of them passed.
#include "maps/mapplex/LocationDlgMappleX.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "maps/MappleUnits.h"
#include "platform/NumericCast.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"

namespace {

// A degree value outside lo .. hi: the user is told and the field keeps the
// focus (the exchange ends there).
void CheckDegrees(CDataExchange* pDX, double value, double lo, double hi, UINT textId,
                  const char* fallback) {
  // Values are checked only on the way from the fields to the members. The test asks for a value
  // inside the range, so a NaN, which fails both comparisons, is refused too.
  if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
  CString text;
  if (!text.LoadString(textId) || text.IsEmpty()) text = fallback;
  char number[16];
  // The limits go into the text as whole numbers, -180.0 as "-180", so lo and hi should be whole
  // degrees.
  std::snprintf(number, sizeof number, "%d", static_cast<int>(lo));
  text.Replace("%1", number);
  std::snprintf(number, sizeof number, "%d", static_cast<int>(hi));
  text.Replace("%2", number);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

}  // namespace

LocationDlgMappleX::LocationDlgMappleX(CWnd* pParent, IMappleXLocationSite* pMapWnd,
                                       VGPSLocationMappleX* pLocation)
    : CDialog(IDD, pParent), m_pLocation(pLocation), m_pMapWnd(pMapWnd) {
  // Units become degrees for the fields: 126,000,000 units divided by 3,600,000 show as 35.
  // Without a location the fields start at 0 and an empty label.
  if (m_pLocation != nullptr) {
    m_dLongitude = m_pLocation->m_nX / Maps::Mapple::kUnitsPerDegree;
    m_dLatitude = m_pLocation->m_nY / Maps::Mapple::kUnitsPerDegree;
    m_strText = m_pLocation->m_strText;
  }
}

void LocationDlgMappleX::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOC_ICON, m_cbIcons);
  // Typed degrees beyond the globe would not fit the control's units.
  DDX_Text(pDX, IDC_LOC_LONGITUDE, m_dLongitude);
  // Each check directly follows the exchange of its own field, because a failure puts the focus on
  // the field exchanged last. Longitude comes first, so with two bad values the user hears of that
  // one first.
  CheckDegrees(pDX, m_dLongitude, -180.0, 180.0, IDS_MAPPLEX_LONGITUDE_RANGE,
               "Enter a longitude from %1 to %2 degrees.");
  DDX_Text(pDX, IDC_LOC_LATITUDE, m_dLatitude);
  CheckDegrees(pDX, m_dLatitude, -90.0, 90.0, IDS_MAPPLEX_LATITUDE_RANGE,
               "Enter a latitude from %1 to %2 degrees.");
  DDX_Text(pDX, IDC_LOC_TEXT, m_strText);
}

BOOL LocationDlgMappleX::OnInitDialog() {
  HWND combo = GetDlgItemHwnd(IDC_LOC_ICON);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The control's count is held to 0 .. kMaxIcons, so a negative answer gives an empty list and a
  // huge one cannot keep the loop running.
  const int32_t count =
      m_pMapWnd != nullptr ? std::clamp<int32_t>(m_pMapWnd->GetIconCount(), 0, kMaxIcons) : 0;
  const CString icon = m_pLocation != nullptr ? m_pLocation->m_strBitmap : CString();
  int selection = -1;
  for (int32_t i = 0; i < count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(i));
    // Inserted, not added: the list keeps the icons' order even if sorted.
    ::SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    // Icons are compared as text, not as numbers: "7" finds entry 7, but "007" matches nothing.
    // With no match the list falls back to entry 0 below.
    if (selection < 0 && icon.CompareNoCase(text) == 0) selection = static_cast<int>(i);
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selection < 0 ? 0 : selection), 0);
  ::EnableWindow(combo, TRUE);
  // The base call comes last; its data exchange then puts the members into the fields with the
  // list already filled.
  return CDialog::OnInitDialog();
}

CString LocationDlgMappleX::SelectedIconText() const {
  HWND combo = GetDlgItemHwnd(IDC_LOC_ICON);
  const LRESULT selection = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (selection == CB_ERR) return CString();
  const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
  // CB_ERR is -1, so this one test covers both a failed query and an empty entry.
  if (length <= 0) return CString();
  CString text;
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selection),
                 reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length))));
  text.ReleaseBuffer();
  return text;
}

int32_t LocationDlgMappleX::SelectedIcon() const {
  return static_cast<int32_t>(std::strtol(SelectedIconText(), nullptr, 10));
}

// Replaces the base handler and closes the dialog itself, so validation runs once. If it fails the
// dialog stays open and *m_pLocation is untouched.
void LocationDlgMappleX::OnOK() {
  // One validation; the location changes only when every value passed.
  if (!UpdateData(TRUE)) return;
  if (m_pLocation != nullptr) {
    // Fractions of a unit are cut off, not rounded: 35.5 degrees become 127,800,000. The range
    // check keeps longitudes within 648,000,000 units either way, well inside 32 bits. The symbol
    // id is left as it was.
    m_pLocation->m_nX = Base::TruncToInt32(m_dLongitude * Maps::Mapple::kUnitsPerDegree);
    m_pLocation->m_nY = Base::TruncToInt32(m_dLatitude * Maps::Mapple::kUnitsPerDegree);
    m_pLocation->m_strText = m_strText;
    m_pLocation->m_strBitmap = SelectedIconText().Left(255);
  }
  EndDialog(IDOK);
}

BOOL LocationDlgMappleX::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_LOC_ICON) {
    // Invalidating the preview makes Windows send WM_DRAWITEM, which OnWndMsg passes to
    // OnDrawItem; that reads the new selection. Other notifications of the list are swallowed.
    if (code == CBN_SELCHANGE) ::InvalidateRect(GetDlgItemHwnd(IDC_LOC_PREVIEW), nullptr, TRUE);
    return TRUE;
  }
  if (id == IDHELP && code == BN_CLICKED) {
    if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL LocationDlgMappleX::OnHelpInfo(HELPINFO*) {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
  return TRUE;
}

BOOL LocationDlgMappleX::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // For WM_DRAWITEM wParam is the control's id, so other owner-drawn controls still reach the base
  // class.
  if (message == WM_DRAWITEM && wParam == IDC_LOC_PREVIEW) {
    OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    *pResult = TRUE;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void LocationDlgMappleX::OnDrawItem(const DRAWITEMSTRUCT* item) {
  if (item == nullptr) return;
  ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  // The icon is asked for again at each paint and not destroyed here. When there is none, the
  // preview stays a plain button-coloured area.
  HICON icon = m_pMapWnd != nullptr ? m_pMapWnd->GetIconHandle(SelectedIcon()) : nullptr;
  if (icon != nullptr) ::DrawIconEx(item->hDC, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
}
