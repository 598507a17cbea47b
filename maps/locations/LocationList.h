// VLocationList: the modal dialog that lists the bitmap map's locations and
// adds, edits, deletes and shows them. It edits the array it is given in
// place; the caller passes a copy and keeps it on OK.
#pragma once

#include "maps/locations/GPSLocation.h"
#include "maps/locations/LocationSite.h"
#include "platform/ole/Dialog.h"

class VLocationList : public CDialog {
 public:
  enum { IDD = 8157 };

  // pParent is the map window's CWnd; pMapWnd and pLocations are borrowed.
  VLocationList(CWnd* pParent, ILocationMapSite* pMapWnd, VGPSLocationArray* pLocations);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  // The list's text of a location: cut before the line break of a
  // multi-line text, followed by "...".
  static CString ListText(const CString& text);

  void InitColumns();
  void FillList();
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnShow();
  // point: where the list was clicked, in its client coordinates.
  void OnRClick(POINT point);
  void OnItemChanged();
  // The first selected row, -1 for none.
  int GetSelectedRow() const;

  CWnd m_btnEdit;
  CWnd m_btnShow;
  CWnd m_btnDelete;
  CWnd m_listLocations;
  ILocationMapSite* m_pMapWnd = nullptr;
  VGPSLocationArray* m_pLocations = nullptr;

 private:
  void SelectRow(int row);
  void EnableSelectionButtons(bool enable);
};
