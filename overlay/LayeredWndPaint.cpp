// VLayeredWnd::Paint and VLayeredWnd::PaintTo: the overlay's window paint and
// its picture into a foreign device context, both run by the painter.
#include "overlay/LayeredWnd.h"

#include <optional>

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "overlay/LayeredWndHolder.h"

namespace {

// Hands the window's device context back to the painter's Release on every
// way out of a paint, also when a pass throws.
class PaintDC {
 public:
  PaintDC(VLayeredWndPainter& painter, HWND window)
      : m_painter(painter), m_dc(window ? ::GetDC(window) : nullptr) {}
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  ~PaintDC() { m_painter.Release(m_dc); }
  HDC Get() const { return m_dc; }

 private:
  VLayeredWndPainter& m_painter;
  HDC m_dc;
};

}  // namespace

void VLayeredWnd::Paint(const RECT& screenRect) {
  std::optional<CNavrelCtrl::LockScope> lock;
  if (m_pControl) lock.emplace(m_pControl->GetObjectsLock());
  ClearHitLists();
  PaintDC dc(m_painter, m_hWnd);
  if (!m_painter.Prepare(dc.Get(), screenRect, false, 1.0, 1.0)) return;
  m_painter.ClearBackground();
  m_painter.DrawTracks();
  m_painter.DrawImageMarks();
  m_painter.DrawLabels();
  m_painter.DrawFigraObjects();
  m_painter.ApplyAlpha();
  m_painter.UpdateLayered(POINT{screenRect.left, screenRect.top});
}

void VLayeredWnd::PaintTo(HDC dc, const RECT& rect, double scaleX, double scaleY) {
  std::optional<CNavrelCtrl::LockScope> lock;
  if (m_pControl) lock.emplace(m_pControl->GetObjectsLock());
  // A painter of its own: the window's painter keeps the pick picture that
  // the mouse handlers hit-test against.
  VLayeredWndPainter painter(this);
  if (!painter.Prepare(dc, rect, true, scaleX, scaleY)) return;
  painter.ClearBackground();
  painter.DrawTracks();
  painter.DrawImageMarks();
  painter.DrawLabels();
  painter.DrawFigraObjects();
  Figra::VFigraDC* figraDC = painter.GetFigraDC();
  if (figraDC && dc) {
    figraDC->TransparentBltTo(dc, rect.left, rect.top, static_cast<int>(painter.GetWidth()),
                              static_cast<int>(painter.GetHeight()), painter.GetBackgroundColor());
  }
}
