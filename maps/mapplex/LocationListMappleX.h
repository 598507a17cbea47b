// VLocationListMappleX: the list of the MappleX map's locations (MappleX
// units, the control's icon numbers). It edits the array it is given in
// place; the caller passes a copy and keeps it on OK.
#pragma once

#include "maps/locations/LocationListBase.h"
#include "maps/mapplex/GPSLocationMappleX.h"
#include "maps/mapplex/MappleXLocationSite.h"

class VLocationListMappleX : public VLocationListBase {
 public:
  // pParent is the map window; pMapWnd and pLocations are borrowed.
  VLocationListMappleX(CWnd* pParent, IMappleXLocationSite* pMapWnd,
                       VGPSLocationMappleXArray* pLocations);

  IMappleXLocationSite* m_pMapWnd = nullptr;
  VGPSLocationMappleXArray* m_pLocations = nullptr;

 protected:
  int RowCount() const override;
  void RowCells(int row, CString (&cells)[4]) const override;
  // A new location at the map's centre; nothing without the control.
  bool AddRow() override;
  bool EditRow(int row) override;
  void RemoveRow(int row) override;
  void ShowRow(int row) override;
  void ShowDialogHelp() override;
};
