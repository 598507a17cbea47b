// LocationDlg: the modal dialog that edits one location of the bitmap map:
// its text, its position in degrees and its icon from "bmp\" of the module
// directory, with a preview of the icon.
#pragma once

#include "maps/locations/GPSLocation.h"
#include "maps/locations/LocationSite.h"
#include "platform/ole/Dialog.h"

class LocationDlg : public CDialog {
 public:
  enum { IDD = 8156 };

  // pMapWnd (help, module directory) and pLocation are borrowed; OK writes
  // the dialog's values into *pLocation, Cancel leaves it unchanged.
  LocationDlg(CWnd* pParent, ILocationMapSite* pMapWnd, VGPSLocation* pLocation);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // Where a bitmap of w x h goes in a preview of right x bottom pixels:
  // centred at its own size when it fits, else scaled down keeping its
  // aspect ratio. False when it has no area.
  static bool PreviewRect(int right, int bottom, int w, int h, RECT& dest);

  CWnd m_comboIcon;
  CString m_strText;
  double m_dLongitude = 0.0;
  double m_dLatitude = 0.0;
  ILocationMapSite* m_pMapWnd = nullptr;
  VGPSLocation* m_pLocation = nullptr;
  CString m_strModuleDir;

 private:
  void OnSelChangeIcon();
  void OnDrawItem(const DRAWITEMSTRUCT* item);
  // The combo box's text as a path in "bmp\" of the module directory.
  CString SelectedIconPath() const;
};
