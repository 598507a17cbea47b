// VCalibrationDlg: asks for the geographic coordinates of the picture point
// just clicked during the two-step calibration of the bitmap map, and lets
// the user correct the pixel or end the calibration (result 3).
#pragma once

#include <cstdint>

#include "maps/locations/LocationSite.h"
#include "platform/ole/Dialog.h"

// Degrees in an edit control, forgiving and independent of the C locale:
// "," counts as ".", blanks around the number are dropped, an empty text or
// a lone sign keeps the value, and text without a number gives 0.0. Never
// fails. Into the control: "%.*g" with the given precision.
void DDX_Degrees(CDataExchange* pDX, int nIDC, double& value, int precision = 15);

// The same conversions without a control, for the exchange and its tests.
double ParseDegrees(const char* text, double current);
CString FormatDegrees(double value, int precision = 15);

class VCalibrationDlg : public CDialog {
 public:
  enum { IDD = 8151 };
  // Result of the end button.
  static constexpr int kEndCalibration = 3;

  // pParent: the map window's CWnd (parent and owner); pMapWnd for help.
  VCalibrationDlg(CWnd* pParent, ILocationMapSite* pMapWnd, POINT clicked);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  void OnEndCalibration();

  int32_t GetX() const { return m_nX; }
  int32_t GetY() const { return m_nY; }
  double GetLatitude() const { return m_dLatitude; }
  double GetLongitude() const { return m_dLongitude; }

  int32_t m_nX = 0;
  int32_t m_nY = 0;
  double m_dLatitude = 0.0;
  double m_dLongitude = 0.0;
  ILocationMapSite* m_pMapWnd = nullptr;
};
