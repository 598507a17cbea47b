// VCalibrationDlg and the forgiving degree exchange it uses.
#include "maps/bitmap/CalibrationDlg.h"

#include <charconv>

#include "res/NavrelResource.h"
#include "util/NumberText.h"

// Asks for the coordinates of a clicked picture point and moves them between the controls and the
// dialog's fields. ParseDegrees and FormatDegrees do the text work, DDX_Degrees connects them to a
// control, and DoDataExchange runs them in both directions. "47,5" is read as 47.5, while an empty
// field hands back the current value. The caller reads the fields after IDOK; the end button
// closes with its own result.
double ParseDegrees(const char* text, double current) {
  CString value(text != nullptr ? text : "");
  if (value.GetLength() > 399) value = value.Left(399);
  value.Replace(',', '.');
  value.Trim();
  if (value.IsEmpty() || value == "-" || value == "+") return current;
  return Base::TextToDouble(value);
}

CString FormatDegrees(double value, int precision) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value,
                                    std::chars_format::general, precision);
  if (result.ec != std::errc()) return CString();
  return CString(buffer, static_cast<int>(result.ptr - buffer));
}

void DDX_Degrees(CDataExchange* pDX, int nIDC, double& value, int precision) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    char text[400] = {};
    ::GetWindowTextA(control, text, sizeof text);
    value = ParseDegrees(text, value);
  } else {
    ::SetWindowTextA(control, FormatDegrees(value, precision));
  }
}

VCalibrationDlg::VCalibrationDlg(CWnd* pParent, ILocationMapSite* pMapWnd, POINT clicked)
    : CDialog(IDD, pParent), m_nX(clicked.x), m_nY(clicked.y), m_pMapWnd(pMapWnd) {}

// The locals take both pixels before either member changes, so an exchange that aborts on y leaves
// m_nX as it was.
void VCalibrationDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  int x = m_nX;
  int y = m_nY;
  DDX_Text(pDX, IDC_CAL_X, x);
  DDX_Text(pDX, IDC_CAL_Y, y);
  m_nX = x;
  m_nY = y;
  DDX_Degrees(pDX, IDC_CAL_LATITUDE, m_dLatitude, 15);
  DDX_Degrees(pDX, IDC_CAL_LONGITUDE, m_dLongitude, 15);
}

BOOL VCalibrationDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void VCalibrationDlg::OnOK() {
  // One exchange: a pixel that does not parse keeps the dialog open with
  // one message, and nothing is taken.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// Closes without an exchange, so unreadable text in a field cannot stop the user from ending the
// calibration.
void VCalibrationDlg::OnEndCalibration() { EndDialog(kEndCalibration); }

BOOL VCalibrationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == IDC_CAL_END) {
      OnEndCalibration();
      return TRUE;
    }
    if (id == IDHELP) {
      // Help goes through the map window under the dialog's own id, the same way as F1 in
      // OnHelpInfo.
      if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VCalibrationDlg::OnHelpInfo(HELPINFO*) {
  if (m_pMapWnd != nullptr) m_pMapWnd->ShowHelp(IDD);
  return TRUE;
}
