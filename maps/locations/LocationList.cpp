// VLocationList: the list of the bitmap map's locations with add, edit,
// delete, show and a context menu; buttons follow the selection.
#include "maps/locations/LocationList.h"

#include <commctrl.h>

#include "maps/locations/LocationDlg.h"
#include "platform/ResourceHandle.h"
#include "res/NavrelResource.h"
#include "util/NumberText.h"

namespace {

CString LoadText(UINT id, const char* fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}

}  // namespace

VLocationList::VLocationList(CWnd* pParent, ILocationMapSite* pMapWnd,
                             VGPSLocationArray* pLocations)
    : CDialog(IDD, pParent), m_pMapWnd(pMapWnd), m_pLocations(pLocations) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&init);
}

void VLocationList::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOC_EDIT, m_btnEdit);
  DDX_Control(pDX, IDC_LOC_SHOW, m_btnShow);
  DDX_Control(pDX, IDC_LOC_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_LOC_LIST, m_listLocations);
}

BOOL VLocationList::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  m_listLocations.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                              LVS_EX_FULLROWSELECT);
  InitColumns();
  FillList();
  EnableSelectionButtons(false);
  return result;
}

void VLocationList::InitColumns() {
  RECT client{};
  m_listLocations.GetClientRect(&client);
  const int w = (client.right - client.left) / 5;
  struct Column {
    UINT textId;
    const char* fallback;
    int width;
  };
  const Column columns[] = {{IDS_ATTR_DISPLAY_NAME, "Name", 2 * w},
                            {IDS_LOC_COLUMN_LONGITUDE, "Longitude", w},
                            {IDS_LOC_COLUMN_LATITUDE, "Latitude", w},
                            {IDS_LOC_COLUMN_ICON, "Icon", w}};
  int index = 0;
  for (const Column& column : columns) {
    CString text = LoadText(column.textId, column.fallback);
    LVCOLUMNA lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    lvc.fmt = LVCFMT_LEFT;
    lvc.cx = column.width;
    lvc.pszText = text.GetBuffer();
    lvc.iSubItem = index;
    m_listLocations.SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(&lvc));
    text.ReleaseBuffer();
    ++index;
  }
}

CString VLocationList::ListText(const CString& text) {
  // Cut before the line break, whether CR LF or a lone LF ends the line.
  const int lineBreak = text.FindOneOf("\r\n");
  if (lineBreak < 0) return text;
  return text.Left(lineBreak) + "...";
}

void VLocationList::FillList() {
  m_listLocations.SendMessage(LVM_DELETEALLITEMS);
  if (m_pLocations == nullptr) return;
  for (INT_PTR i = 0; i < m_pLocations->GetSize(); ++i) {
    const VGPSLocation& location = (*m_pLocations)[i];
    const int row = static_cast<int>(i);
    CString cells[4] = {ListText(location.m_strText),
                        Base::FormatFixed(location.m_nX / 1000000.0, 6).c_str(),
                        Base::FormatFixed(location.m_nY / 1000000.0, 6).c_str(),
                        location.m_strBitmap};
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.lParam = static_cast<LPARAM>(i);
    item.pszText = cells[0].GetBuffer();
    const LRESULT inserted =
        m_listLocations.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    cells[0].ReleaseBuffer();
    if (inserted < 0) continue;
    for (int column = 1; column < 4; ++column) {
      LVITEMA sub{};
      sub.iSubItem = column;
      sub.pszText = cells[column].GetBuffer();
      m_listLocations.SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(inserted),
                                  reinterpret_cast<LPARAM>(&sub));
      cells[column].ReleaseBuffer();
    }
  }
}

int VLocationList::GetSelectedRow() const {
  return static_cast<int>(m_listLocations.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                      LVNI_SELECTED));
}

void VLocationList::SelectRow(int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  m_listLocations.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                              reinterpret_cast<LPARAM>(&state));
  m_listLocations.SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  m_listLocations.SetFocus();
}

void VLocationList::EnableSelectionButtons(bool enable) {
  m_btnDelete.EnableWindow(enable);
  m_btnEdit.EnableWindow(enable);
  m_btnShow.EnableWindow(enable);
}

void VLocationList::OnAdd() {
  if (m_pLocations == nullptr) return;
  const int previous = GetSelectedRow();
  VGPSLocation location("", "", 9000000, 48000000);
  LocationDlg dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() == IDOK) {
    m_pLocations->Add(location);
    FillList();
    SelectRow(static_cast<int>(m_pLocations->GetSize()) - 1);
  } else if (previous >= 0) {
    SelectRow(previous);
  } else {
    EnableSelectionButtons(false);
  }
}

void VLocationList::OnEdit() {
  const int row = GetSelectedRow();
  if (m_pLocations == nullptr || row < 0 || row >= m_pLocations->GetSize()) return;
  VGPSLocation location = (*m_pLocations)[row];
  LocationDlg dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() == IDOK) {
    m_pLocations->SetAt(row, location);
    FillList();
  }
  SelectRow(row);
}

void VLocationList::OnDelete() {
  const int row = GetSelectedRow();
  if (m_pLocations == nullptr || row < 0 || row >= m_pLocations->GetSize()) return;
  m_pLocations->RemoveAt(row);
  FillList();
  const int count = static_cast<int>(m_pLocations->GetSize());
  if (count == 0) {
    EnableSelectionButtons(false);
  } else {
    SelectRow(row < count ? row : count - 1);
  }
}

void VLocationList::OnShow() {
  const int row = GetSelectedRow();
  if (m_pLocations == nullptr || row < 0 || row >= m_pLocations->GetSize()) return;
  const VGPSLocation& location = (*m_pLocations)[row];
  if (m_pMapWnd != nullptr) m_pMapWnd->MoveMap(location.m_nX, location.m_nY);
  SelectRow(row);
}

void VLocationList::OnRClick(POINT point) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDM_LOCATION_LIST), RT_MENU);
  HMENU menu = module != nullptr ? ::LoadMenuA(module, MAKEINTRESOURCEA(IDM_LOCATION_LIST))
                                 : nullptr;
  if (menu == nullptr) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  if (popup != nullptr) {
    if (GetSelectedRow() < 0) {
      for (UINT id : {IDC_LOC_EDIT, IDC_LOC_DELETE, IDC_LOC_SHOW}) {
        ::EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
      }
    }
    m_listLocations.ClientToScreen(&point);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
}

void VLocationList::OnItemChanged() { EnableSelectionButtons(GetSelectedRow() >= 0); }

BOOL VLocationList::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Buttons send BN_CLICKED (0), menu items 0 as well.
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_LOC_ADD: OnAdd(); return TRUE;
      case IDC_LOC_EDIT: OnEdit(); return TRUE;
      case IDC_LOC_DELETE: OnDelete(); return TRUE;
      case IDC_LOC_SHOW: OnShow(); return TRUE;
      case IDHELP:
        if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
        return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VLocationList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->idFrom != IDC_LOC_LIST) {
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  switch (header->code) {
    case NM_DBLCLK: OnEdit(); break;
    case NM_RCLICK:
      OnRClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->ptAction);
      break;
    case LVN_ITEMCHANGED:
    case LVN_DELETEITEM: OnItemChanged(); break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
  }
  *pResult = 0;
  return TRUE;
}

BOOL VLocationList::OnHelpInfo(HELPINFO*) {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
  return TRUE;
}
