// VLayeredWndCustomMFCToolTipCtrl: the overlay window's tooltip; its texts
// come from the overlay.
#pragma once

#include "ui/CustomMFCToolTipCtrl.h"

class VLayeredWndCustomMFCToolTipCtrl : public Ui::Controls::VCustomMFCToolTipCtrl {
 public:
  explicit VLayeredWndCustomMFCToolTipCtrl(Ui::Controls::ICustomMFCToolTipTextProvider* provider)
      : VCustomMFCToolTipCtrl(provider) {}

 protected:
  void OnPaint() override;
};
