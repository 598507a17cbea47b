// VLocationListBase: columns, rows, the selection rules of the buttons and
// the context menu of the location lists.
#include "maps/locations/LocationListBase.h"

#include <commctrl.h>

#include "platform/ResourceHandle.h"
#include "res/NavrelResource.h"

namespace {

// A missing string resource gives the fallback text, so a column still gets a heading when the
// language library lacks the id.
CString LoadText(UINT id, const char* fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}

}  // namespace

VLocationListBase::VLocationListBase(CWnd* pParent) : CDialog(IDD, pParent) {
  // The list-view class has to be registered before the dialog template is created, because a
  // template that names an unknown window class fails to open.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&init);
}

void VLocationListBase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOC_EDIT, m_btnEdit);
  DDX_Control(pDX, IDC_LOC_SHOW, m_btnShow);
  DDX_Control(pDX, IDC_LOC_DELETE, m_btnDelete);
  DDX_Control(pDX, IDC_LOC_LIST, m_listLocations);
}

// The base call comes first because m_listLocations has a window only once DoDataExchange has
// attached it. Columns must exist before FillList writes the cells below them, and the buttons
// start disabled because a freshly filled list has no selection.
BOOL VLocationListBase::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  m_listLocations.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                              LVS_EX_FULLROWSELECT);
  InitColumns();
  FillList();
  EnableSelectionButtons(false);
  return result;
}

void VLocationListBase::InitColumns() {
  RECT client{};
  m_listLocations.GetClientRect(&client);
  // The width is shared out in fifths, two for the name and one for each other column. A client
  // width of 503 gives w = 100, so the columns take 200, 100, 100 and 100 and the remaining 3
  // pixels stay free.
  const int w = (client.right - client.left) / 5;
  struct Column {
    UINT textId;
    const char* fallback;
    int width;
  };
  const Column columns[] = {{IDS_LOC_COLUMN_NAME, "Name", 2 * w},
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

CString VLocationListBase::ListText(const CString& text) {
  // Cut before the line break, whether CR LF or a lone LF ends the line.
  const int lineBreak = text.FindOneOf("\r\n");
  if (lineBreak < 0) return text;
  return text.Left(lineBreak) + "...";
}

// Rebuilds all rows from what the derived dialog supplies. This drops the selection, so the
// handlers that call it select a row again or disable the buttons. They also use the control's
// item index as the row number of the derived list, so both must keep the same order.
void VLocationListBase::FillList() {
  m_listLocations.SendMessage(LVM_DELETEALLITEMS);
  const int count = RowCount();
  for (int row = 0; row < count; ++row) {
    CString cells[4];
    RowCells(row, cells);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.lParam = static_cast<LPARAM>(row);
    item.pszText = cells[0].GetBuffer();
    const LRESULT inserted =
        m_listLocations.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    cells[0].ReleaseBuffer();
    // The other cells go to the index the control returned, not to row. A negative index means the
    // insertion failed, and there is no item to take the cells.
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

int VLocationListBase::GetSelectedRow() const {
  // The search starts before the first item (-1), so row 0 is found too.
  return static_cast<int>(m_listLocations.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                      LVNI_SELECTED));
}

// Setting the state makes the control send LVN_ITEMCHANGED when the row was not yet selected, and
// OnItemChanged then enables the buttons. Callers must pass an existing row: the control takes -1
// as all items.
void VLocationListBase::SelectRow(int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  m_listLocations.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                              reinterpret_cast<LPARAM>(&state));
  m_listLocations.SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  m_listLocations.SetFocus();
}

void VLocationListBase::EnableSelectionButtons(bool enable) {
  m_btnDelete.EnableWindow(enable);
  m_btnEdit.EnableWindow(enable);
  m_btnShow.EnableWindow(enable);
}

void VLocationListBase::OnAdd() {
  // The selection is read before AddRow runs. If nothing was added the list is not refilled, so
  // this index still holds and only has to be selected again.
  const int previous = GetSelectedRow();
  if (AddRow()) {
    FillList();
    // AddRow appends, so the new location is the last row.
    SelectRow(RowCount() - 1);
  } else if (previous >= 0) {
    SelectRow(previous);
  } else {
    EnableSelectionButtons(false);
  }
}

void VLocationListBase::OnEdit() {
  const int row = GetSelectedRow();
  // Covers both no selection (-1) and an index beyond the derived list. A double click or menu
  // command can arrive here without a selected row.
  if (row < 0 || row >= RowCount()) return;
  // Only a changed row needs a refill. SelectRow follows in both cases, to restore the selection
  // after a refill and to return the focus to the list.
  if (EditRow(row)) FillList();
  SelectRow(row);
}

void VLocationListBase::OnDelete() {
  const int row = GetSelectedRow();
  if (row < 0 || row >= RowCount()) return;
  RemoveRow(row);
  FillList();
  const int count = RowCount();
  if (count == 0) {
    EnableSelectionButtons(false);
  } else {
    // The row that moves up into the gap is selected, or the new last one. With three rows,
    // deleting row 0 selects row 0 again, while deleting row 2 leaves two rows and selects row 1.
    SelectRow(row < count ? row : count - 1);
  }
}

void VLocationListBase::OnShow() {
  const int row = GetSelectedRow();
  if (row < 0 || row >= RowCount()) return;
  ShowRow(row);
  SelectRow(row);
}

void VLocationListBase::OnRClick(POINT point) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDM_LOCATION_LIST), RT_MENU);
  HMENU menu = module != nullptr ? ::LoadMenuA(module, MAKEINTRESOURCEA(IDM_LOCATION_LIST))
                                 : nullptr;
  if (menu == nullptr) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  if (popup != nullptr) {
    // Edit, delete and show need a row, so they are grayed without one, matching the disabled
    // buttons.
    if (GetSelectedRow() < 0) {
      for (UINT id : {IDC_LOC_EDIT, IDC_LOC_DELETE, IDC_LOC_SHOW}) {
        ::EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
      }
    }
    // The click arrives in the list's client coordinates, but TrackPopupMenu expects screen
    // coordinates. The dialog owns the menu, so the chosen item comes back through OnCommand under
    // the same id as the button.
    m_listLocations.ClientToScreen(&point);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
}

void VLocationListBase::OnItemChanged() { EnableSelectionButtons(GetSelectedRow() >= 0); }

BOOL VLocationListBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Buttons send BN_CLICKED (0), menu items 0 as well.
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_LOC_ADD: OnAdd(); return TRUE;
      case IDC_LOC_EDIT: OnEdit(); return TRUE;
      case IDC_LOC_DELETE: OnDelete(); return TRUE;
      case IDC_LOC_SHOW: OnShow(); return TRUE;
      case IDHELP: ShowDialogHelp(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VLocationListBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notifications of other controls go to the base. After this check the header is known to come
  // from the list view, which the cast to NMITEMACTIVATE below relies on.
  if (header == nullptr || header->idFrom != IDC_LOC_LIST) {
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  switch (header->code) {
    case NM_DBLCLK: OnEdit(); break;
    case NM_RCLICK:
      OnRClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->ptAction);
      break;
    case LVN_ITEMCHANGED:
    // A deletion can remove the selected row, so it updates the buttons just as a change of
    // selection does.
    case LVN_DELETEITEM: OnItemChanged(); break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
  }
  *pResult = 0;
  return TRUE;
}

BOOL VLocationListBase::OnHelpInfo(HELPINFO*) {
  ShowDialogHelp();
  return TRUE;
}
