// VLocationListMappleX: the MappleX map's rows and what the buttons do to them.
#include "maps/mapplex/LocationListMappleX.h"

#include "maps/MappleUnits.h"
#include "maps/mapplex/LocationDlgMappleX.h"
#include "util/NumberText.h"

VLocationListMappleX::VLocationListMappleX(CWnd* pParent, IMappleXLocationSite* pMapWnd,
                                           VGPSLocationMappleXArray* pLocations)
    : VLocationListBase(pParent), m_pMapWnd(pMapWnd), m_pLocations(pLocations) {}

// A missing array counts as no rows. The row methods below use m_pLocations unchecked, so they may
// only be called with a row from 0 to RowCount() - 1.
int VLocationListMappleX::RowCount() const {
  return m_pLocations != nullptr ? static_cast<int>(m_pLocations->GetSize()) : 0;
}

void VLocationListMappleX::RowCells(int row, CString (&cells)[4]) const {
  const VGPSLocationMappleX& location = (*m_pLocations)[row];
  cells[0] = ListText(location.m_strText);
  // Six decimals are slightly coarser than the stored value: one unit is about 0.00000028 degree,
  // so neighbouring positions can show the same text.
  cells[1] = Base::FormatFixed(location.m_nX / Maps::Mapple::kUnitsPerDegree, 6).c_str();
  cells[2] = Base::FormatFixed(location.m_nY / Maps::Mapple::kUnitsPerDegree, 6).c_str();
  cells[3] = location.m_strBitmap;
}

bool VLocationListMappleX::AddRow() {
  if (m_pLocations == nullptr || m_pMapWnd == nullptr || !m_pMapWnd->HasMapControl()) return false;
  int32_t x = 0;
  int32_t y = 0;
  if (!m_pMapWnd->GetCenterUnits(&x, &y)) return false;
  // The dialog works on a local location, so cancelling leaves the array as it was.
  VGPSLocationMappleX location(x, y, "", "");
  LocationDlgMappleX dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() != IDOK) return false;
  m_pLocations->Add(location);
  return true;
}

bool VLocationListMappleX::EditRow(int row) {
  // Edited as a copy and written back on OK; the copy also carries the symbol id along unchanged.
  VGPSLocationMappleX location = (*m_pLocations)[row];
  LocationDlgMappleX dialog(this, m_pMapWnd, &location);
  if (dialog.DoModal() != IDOK) return false;
  m_pLocations->SetAt(row, location);
  return true;
}

void VLocationListMappleX::RemoveRow(int row) { m_pLocations->RemoveAt(row); }

void VLocationListMappleX::ShowRow(int row) {
  const VGPSLocationMappleX& location = (*m_pLocations)[row];
  if (m_pMapWnd != nullptr)
    m_pMapWnd->MoveMap(Maps::Mapple::UnitsToMicroDegrees(location.m_nX),
                       Maps::Mapple::UnitsToMicroDegrees(location.m_nY));
}

void VLocationListMappleX::ShowDialogHelp() {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
}
