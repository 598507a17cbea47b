// VLocationList: the list of the bitmap map's locations (micro-degrees,
// icon files). It edits the array it is given in place; the caller passes a
// copy and keeps it on OK.
#pragma once

#include "maps/locations/GPSLocation.h"
#include "maps/locations/LocationListBase.h"
#include "maps/locations/LocationSite.h"

class VLocationList : public VLocationListBase {
 public:
  // pParent is the map window's CWnd; pMapWnd and pLocations are borrowed.
  VLocationList(CWnd* pParent, ILocationMapSite* pMapWnd, VGPSLocationArray* pLocations);

  ILocationMapSite* m_pMapWnd = nullptr;
  VGPSLocationArray* m_pLocations = nullptr;

 protected:
  int RowCount() const override;
  void RowCells(int row, CString (&cells)[4]) const override;
  bool AddRow() override;
  bool EditRow(int row) override;
  void RemoveRow(int row) override;
  void ShowRow(int row) override;
  void ShowDialogHelp() override;
};
