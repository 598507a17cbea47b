// Ui::Drawing::VViewportScaling: a scope object that maps a logical rectangle
// onto a target rectangle of a device context and gives the context its
// earlier state back when the scope ends. Exported from the module, so that
// other modules of the product family can print through it too.
#pragma once

#include <windows.h>

#include "ui/UiExport.h"

namespace Ui::Drawing {

class NAVREL_UI_EXPORT VViewportScaling {
 public:
  // Saves the context, then maps logical onto target in the given mapping
  // mode. target is in device units when targetInDeviceUnits, otherwise in
  // the context's current logical units. A target exactly as large as
  // logical gives a one-to-one MM_TEXT mapping whatever the mode.
  VViewportScaling(HDC hdc, int mappingMode, const RECT& target, const RECT& logical,
                   bool targetInDeviceUnits);
  // Restores the state saved by the constructor.
  ~VViewportScaling();
  VViewportScaling(const VViewportScaling&) = delete;
  // Copies both fields: the state number and the context.
  VViewportScaling& operator=(const VViewportScaling& other);

  int GetSavedState() const { return m_nSavedDC; }

  // v from the range a0..a1 into b0..b1, rounded half up; 0 for an empty
  // source range.
  static int Lerp(int v, int a0, int a1, int b0, int b1);

 private:
  int m_nSavedDC;
  HDC m_hDC;
};

}  // namespace Ui::Drawing
