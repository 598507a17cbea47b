// The fully opened colour dialog.
#include "ui/ColourDialog.h"

#include <commdlg.h>

#include "util/LocaleSaver.h"

namespace Ui {

BOOL ChooseColourDialog(HWND owner, COLORREF& colour) {
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  BOOL ok = FALSE;
  {
    // A system dialog may leave another C locale behind.
    VLocaleSaver locale;
    ok = ::ChooseColorA(&cc);
  }
  if (!ok) return FALSE;
  colour = cc.rgbResult;
  return TRUE;
}

}  // namespace Ui
