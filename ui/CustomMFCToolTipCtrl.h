// Ui::Controls::VCustomMFCToolTipCtrl: an enhanced tooltip whose label and
// description come from its owner through ICustomMFCToolTipTextProvider,
// asked each time the tip is measured or drawn.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/ole/ToolTipCtrl.h"
#include "ui/UiExport.h"

namespace Ui::Controls {

class ICustomMFCToolTipTextProvider {
 public:
  virtual ~ICustomMFCToolTipTextProvider() = default;
  // Fills both texts for the tip about to be shown.
  virtual void GetToolTipText(CString& label, CString& description) = 0;
};

class NAVREL_UI_EXPORT VCustomMFCToolTipCtrl : public CMFCToolTipCtrl {
 public:
  // provider is borrowed and must outlive the tooltip.
  explicit VCustomMFCToolTipCtrl(ICustomMFCToolTipTextProvider* provider);
  ~VCustomMFCToolTipCtrl() override;

  // The look the tooltip takes at creation when visual styles are available.
  static CMFCToolTipInfo MakeStyledParams();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  // The provider's label; its description becomes the tooltip's, drawn after
  // the label. The font follows the description held before this call.
  SIZE OnDrawLabel(HDC dc, RECT rect, bool calcOnly) override;

  ICustomMFCToolTipTextProvider* m_pTextProvider = nullptr;
};

}  // namespace Ui::Controls
