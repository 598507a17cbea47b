// GDI+ start-up and shut-down.
#include "platform/Handles.h"

#include <gdiplus.h>

namespace Base {

GdiplusSession::GdiplusSession() noexcept {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // The token stays 0 when start-up fails, so Ok() is false and the destructor skips the
  // shut-down.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) m_token = token;
}

GdiplusSession::~GdiplusSession() {
  if (m_token) Gdiplus::GdiplusShutdown(m_token);
}

}  // namespace Base
