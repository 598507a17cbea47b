// The windows of the control's info-pane layout: the pane that keeps one
// attached window sized to itself, and the splitter that tells the host when
// the user dragged its column border.
#pragma once

#include <windows.h>

#include "platform/ole/SplitterWnd.h"
#include "platform/ole/Wnd.h"

class CNavrelCtrl;

// A pane of the splitter. The attached window is borrowed: the placeholder
// neither owns nor destroys it.
class VWndPlaceholder : public CWnd {
 public:
  VWndPlaceholder() noexcept = default;
  ~VWndPlaceholder() override = default;

  // The window to keep at (0, 0) with the placeholder's client size; null
  // detaches. Takes effect at the next size change.
  void SetChildWnd(CWnd* child) noexcept { m_pChildWnd = child; }
  CWnd* GetChildWnd() const noexcept { return m_pChildWnd; }

 protected:
  void OnSize(UINT nType, int cx, int cy) override;

 private:
  CWnd* m_pChildWnd = nullptr;
};

// The one-row, two-column splitter of the info pane. The control is borrowed.
class VAxSplitterWnd : public CSplitterWnd {
 public:
  explicit VAxSplitterWnd(CNavrelCtrl* control) noexcept : m_pControl(control) {}
  ~VAxSplitterWnd() override = default;

 protected:
  // A drag that ends accepted changes the column widths the host saves with
  // its configuration.
  void StopTracking(BOOL bAccept) override;

 private:
  CNavrelCtrl* m_pControl;
};
