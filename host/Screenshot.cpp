// Window capture into a DIB section and PNG output through GDI+.
#include "host/Screenshot.h"

#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "host/HostContainer.h"

namespace Host {
namespace {

// GDI+ for the duration of one save.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
  }
  // Shuts down only what was started, since the token means nothing after a failed start.
  ~GdiplusSession() {
    if (m_ok) Gdiplus::GdiplusShutdown(m_token);
  }
  bool ok() const { return m_ok; }

 private:
  ULONG_PTR m_token = 0;
  bool m_ok = false;
};

HRESULT FindEncoder(const wchar_t* mimeType, CLSID* clsid) {
  UINT count = 0;
  UINT bytes = 0;
  // The size in bytes covers the codec records and the strings they point to, so it is more than
  // count times the record size. The strings live in the same buffer, which is why the class id is
  // copied out before it is freed.
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return E_FAIL;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bytes]);
  if (!buffer) return E_OUTOFMEMORY;
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return E_FAIL;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mimeType) == 0) {
      *clsid = codecs[i].Clsid;
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

// Draws hwnd's client area and then its visible children, bottom of the
// z-order first, each clipped to its place: what the screen would show,
// without needing the screen. Windows draw themselves through
// WM_ERASEBKGND and WM_PRINTCLIENT.
void PrintTree(HWND root, HWND hwnd, HDC dc) {
  POINT origin{0, 0};
  MapWindowPoints(hwnd, root, &origin, 1);
  RECT client;
  GetClientRect(hwnd, &client);
  const int saved = SaveDC(dc);
  // Shifts the origin so that a window drawing at its own (0, 0) lands at its place in the root.
  // For a child at (10, 20), its pixel (5, 5) goes to (15, 25). The clip below is in these shifted
  // coordinates, so it has to follow.
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  IntersectClipRect(dc, 0, 0, client.right, client.bottom);
  SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // Brings back root coordinates and the caller's clip, which the child rectangles below rely on.
  RestoreDC(dc, saved);
  HWND top = GetWindow(hwnd, GW_CHILD);
  if (!top) return;
  // GW_HWNDLAST is the bottom sibling and GW_HWNDPREV goes upwards, so higher siblings paint over
  // lower ones.
  for (HWND child = GetWindow(top, GW_HWNDLAST); child; child = GetWindow(child, GW_HWNDPREV)) {
    // Only children are tested, so a hidden root is still drawn.
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
    const int inner = SaveDC(dc);
    // The clip only ever narrows on the way down, so a grandchild can't paint outside its parent.
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    PrintTree(root, child, dc);
    RestoreDC(dc, inner);
  }
}

}  // namespace

HRESULT CaptureWindow(HWND hwnd, Capture* out, CaptureMethod method) {
  if (!out) return E_POINTER;
  *out = Capture{};
  // *out is already reset here, and the size is filled in only after the pixels, so a failed call
  // leaves an empty capture.
  if (!hwnd || !IsWindow(hwnd)) return E_INVALIDARG;
  RECT client;
  if (!GetClientRect(hwnd, &client)) return HRESULT_FROM_WIN32(GetLastError());
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return E_INVALIDARG;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // The negative height puts the top row first, as Capture expects. Rows of 32-bit pixels have no
  // padding, so the whole picture can be copied as one run of width times height values.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetDC(hwnd);
  if (!windowDc) return E_FAIL;
  HDC memDc = CreateCompatibleDC(windowDc);
  HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // One check covers both objects; the cleanup at the end skips whichever is null.
  HRESULT hr = (memDc && dib && bits) ? S_OK : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) {
    HGDIOBJ old = SelectObject(memDc, dib);
    BOOL drawn = FALSE;
    if (method == CaptureMethod::Print) {
      PrintTree(hwnd, hwnd, memDc);
      drawn = TRUE;
    } else {
      // From the desktop, not the window's own DC: only the desktop shows
      // the layered popups (the control's overlay) composed over the window.
      POINT origin{0, 0};
      ClientToScreen(hwnd, &origin);
      HDC screenDc = GetDC(nullptr);
      // CAPTUREBLT: Windows leaves layered windows out of a screen copy without it.
      drawn = screenDc && BitBlt(memDc, 0, 0, width, height, screenDc, origin.x, origin.y,
                                 SRCCOPY | CAPTUREBLT);
      if (screenDc) ReleaseDC(nullptr, screenDc);
    }
    // GDI may still hold drawing calls in its batch. They must be finished before the pixels are
    // read straight from memory.
    GdiFlush();
    if (drawn) {
      // A failed allocation is caught here so that the GDI objects below are still released.
      try {
        out->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        const auto* src = static_cast<const uint32_t*>(bits);
        // The top byte of a BI_RGB pixel carries no colour and may hold anything, so it is
        // cleared: 0xFF102030 becomes 0x00102030.
        for (size_t i = 0; i < out->pixels.size(); ++i) out->pixels[i] = src[i] & 0x00FFFFFFu;
        out->width = width;
        out->height = height;
      } catch (...) {
        hr = E_OUTOFMEMORY;
      }
    } else {
      hr = E_FAIL;
    }
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memDc, old);
  }
  if (dib) DeleteObject(dib);
  if (memDc) DeleteDC(memDc);
  ReleaseDC(hwnd, windowDc);
  return hr;
}

HRESULT SavePng(const Capture& capture, const std::string& path) {
  // GDI+ will read height rows of width times 4 bytes directly from the vector, 3200 bytes a row
  // at width 800. A pixel count that doesn't match would let it read past the end.
  if (capture.width <= 0 || capture.height <= 0 ||
      capture.pixels.size() != static_cast<size_t>(capture.width) * static_cast<size_t>(capture.height)) {
    return E_INVALIDARG;
  }
  if (path.empty()) return E_INVALIDARG;
  // Declared before the bitmap, so the bitmap is destroyed first and GDI+ shuts down after it.
  GdiplusSession gdiplus;
  if (!gdiplus.ok()) return E_FAIL;
  CLSID png;
  HRESULT hr = FindEncoder(L"image/png", &png);
  if (FAILED(hr)) return hr;
  // GDI+ reads the pixels where they are; it writes nothing into them.
  Gdiplus::Bitmap bitmap(capture.width, capture.height, capture.width * 4,
                         PixelFormat32bppRGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(capture.pixels.data())));
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return E_FAIL;
  const std::wstring widePath = Widen(path);
  const Gdiplus::Status status = bitmap.Save(widePath.c_str(), &png, nullptr);
  if (status == Gdiplus::Ok) return S_OK;
  // The system's own error code is not passed on; any Win32 failure while saving is reported as
  // this one code.
  if (status == Gdiplus::Win32Error) return HRESULT_FROM_WIN32(ERROR_CANNOT_MAKE);
  return E_FAIL;
}

HRESULT SaveWindowPng(HWND hwnd, const std::string& path, CaptureMethod method) {
  Capture capture;
  const HRESULT hr = CaptureWindow(hwnd, &capture, method);
  if (FAILED(hr)) return hr;
  return SavePng(capture, path);
}

}  // namespace Host
