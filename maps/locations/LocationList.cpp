// VLocationList: the bitmap map's rows and what the buttons do to them.
#include "maps/locations/LocationList.h"

#include "maps/locations/LocationDlg.h"
#include "util/NumberText.h"

// Supplies the list's rows straight from the caller's location array and carries out the row
// commands on it. Adding and editing run LocationDlg on a local copy, so the array changes only
// after OK. Showing a row moves the map to its position.
VLocationList::VLocationList(CWnd* pParent, ILocationMapSite* pMapWnd,
                             VGPSLocationArray* pLocations)
    : VLocationListBase(pParent), m_pMapWnd(pMapWnd), m_pLocations(pLocations) {}

// Without an array the list has no rows. The row methods index the array without checking, so row
// must lie below this count.
int VLocationList::RowCount() const {
  return m_pLocations != nullptr ? static_cast<int>(m_pLocations->GetSize()) : 0;
}

void VLocationList::RowCells(int row, CString (&cells)[4]) const {
  const VGPSLocation& location = (*m_pLocations)[row];
  cells[0] = ListText(location.m_strText);
  cells[1] = Base::FormatFixed(location.m_nX / 1000000.0, 6).c_str();
  cells[2] = Base::FormatFixed(location.m_nY / 1000000.0, 6).c_str();
  cells[3] = location.m_strBitmap;
}

bool VLocationList::AddRow() {
  if (m_pLocations == nullptr) return false;
  // A new entry starts at longitude 9 and latitude 48 degrees; its empty icon name makes the
  // dialog preselect the first icon.
  VGPSLocation location("", "", 9000000, 48000000);
  LocationDlg dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() != IDOK) return false;
  m_pLocations->Add(location);
  return true;
}

bool VLocationList::EditRow(int row) {
  VGPSLocation location = (*m_pLocations)[row];
  LocationDlg dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() != IDOK) return false;
  m_pLocations->SetAt(row, location);
  return true;
}

void VLocationList::RemoveRow(int row) { m_pLocations->RemoveAt(row); }

void VLocationList::ShowRow(int row) {
  const VGPSLocation& location = (*m_pLocations)[row];
  if (m_pMapWnd != nullptr) m_pMapWnd->MoveMap(location.m_nX, location.m_nY);
}

void VLocationList::ShowDialogHelp() {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
}
