// LocationDlgMappleX: the modal dialog (template 8156) that edits one
// location of the MappleX map: its label, its position in degrees and the
// control's symbol icon, with a preview of the icon.
#pragma once

#include "maps/mapplex/GPSLocationMappleX.h"
#include "maps/mapplex/MappleXLocationSite.h"
#include "platform/ole/Dialog.h"

class LocationDlgMappleX : public CDialog {
 public:
  enum { IDD = 8156 };
  // No more icons than this are listed, whatever the control says.
  static constexpr int32_t kMaxIcons = 10000;

  // pMapWnd and pLocation are borrowed; OK writes the dialog's values into
  // *pLocation, Cancel leaves it unchanged.
  LocationDlgMappleX(CWnd* pParent, IMappleXLocationSite* pMapWnd, VGPSLocationMappleX* pLocation);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CWnd m_cbIcons;
  CString m_strText;
  double m_dLongitude = 0.0;
  double m_dLatitude = 0.0;
  VGPSLocationMappleX* m_pLocation = nullptr;
  IMappleXLocationSite* m_pMapWnd = nullptr;

 private:
  // The selected icon's number; 0 when the text holds none.
  int32_t SelectedIcon() const;
  CString SelectedIconText() const;
  void OnDrawItem(const DRAWITEMSTRUCT* item);
};
