// Screenshots of host windows: the client area drawn into a 32-bit DIB and
// saved as PNG through the GDI+ encoder, for demo runs and end-to-end checks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Host {

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // top-down rows, 0x00RRGGBB

  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

enum class CaptureMethod {
  // The window and its children draw themselves into our DC
  // (WM_ERASEBKGND and WM_PRINTCLIENT, children in z-order), so covered or
  // hidden windows can be captured too.
  Print,
  // The pixels as they stand on the screen over the client area (BitBlt
  // from the desktop, so layered popups above the window are in it); the
  // window must be visible and not covered.
  Screen,
};

// Captures the client area of hwnd.
HRESULT CaptureWindow(HWND hwnd, Capture* out, CaptureMethod method = CaptureMethod::Screen);
// Saves a capture as PNG (the path in the ANSI code page).
HRESULT SavePng(const Capture& capture, const std::string& path);
HRESULT SaveWindowPng(HWND hwnd, const std::string& path,
                      CaptureMethod method = CaptureMethod::Screen);

}  // namespace Host
