// VLayeredWnd::Paint and VLayeredWnd::PaintTo: the overlay's window paint and
// its picture into a foreign device context, both run by the painter.
#include "overlay/LayeredWnd.h"

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "overlay/LayeredWndHolder.h"

namespace {

// Holds a critical section for a scope.
class LockScope {
 public:
  explicit LockScope(CRITICAL_SECTION* lock) : m_pLock(lock) {
    if (m_pLock) EnterCriticalSection(m_pLock);
  }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;
  ~LockScope() {
    if (m_pLock) LeaveCriticalSection(m_pLock);
  }

 private:
  CRITICAL_SECTION* m_pLock;
};

}  // namespace

void VLayeredWnd::Paint(const RECT& screenRect) {
  LockScope lock(m_pControl ? &m_pControl->GetObjectsLock() : nullptr);
  ClearHitLists();
  HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  if (!m_painter.Prepare(dc, screenRect, false, 1.0, 1.0)) {
    m_painter.Release(dc);
    return;
  }
  m_painter.ClearBackground();
  m_painter.DrawTracks();
  m_painter.DrawImageMarks();
  m_painter.DrawLabels();
  m_painter.DrawFigraObjects();
  m_painter.ApplyAlpha();
  m_painter.UpdateLayered(POINT{screenRect.left, screenRect.top});
  m_painter.Release(dc);
}

void VLayeredWnd::PaintTo(HDC dc, const RECT& rect, double scaleX, double scaleY) {
  LockScope lock(m_pControl ? &m_pControl->GetObjectsLock() : nullptr);
  if (!m_painter.Prepare(dc, rect, true, scaleX, scaleY)) return;
  m_painter.ClearBackground();
  m_painter.DrawTracks();
  m_painter.DrawImageMarks();
  m_painter.DrawLabels();
  m_painter.DrawFigraObjects();
  Figra::VFigraDC* figraDC = m_painter.GetFigraDC();
  if (figraDC && dc) {
    figraDC->TransparentBltTo(dc, rect.left, rect.top, static_cast<int>(m_painter.GetWidth()),
                              static_cast<int>(m_painter.GetHeight()),
                              m_painter.GetBackgroundColor());
  }
}
