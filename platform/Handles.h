// Owners of kernel and GDI handles: Base::UniqueHandle, Base::GdiObject<T>,
// Base::SelectObjectScope (select into a DC and put the old one back),
// Base::WindowDC, Base::MemoryDC and Base::GdiplusSession; and
// Base::MakeDibSection32, a 32-bit picture whose pixels can be read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace Base {

// A kernel handle; null and INVALID_HANDLE_VALUE both count as empty.
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(HANDLE h) noexcept : m_handle(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  static bool IsValid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  bool IsValid() const noexcept { return IsValid(m_handle); }
  explicit operator bool() const noexcept { return IsValid(); }
  HANDLE Get() const noexcept { return m_handle; }
  void Reset(HANDLE h = nullptr) noexcept {
    const HANDLE old = std::exchange(m_handle, h);
    if (IsValid(old)) CloseHandle(old);
  }
  HANDLE Release() noexcept { return std::exchange(m_handle, nullptr); }
  HANDLE* Put() noexcept {
    Reset();
    return &m_handle;
  }

 private:
  HANDLE m_handle = nullptr;
};

// A GDI object (HPEN, HBRUSH, HFONT, HBITMAP, HRGN) freed with DeleteObject.
// Do not delete an object while it is selected into a DC: select it out first
// (SelectObjectScope does that on leaving its scope).
template <class T>
class GdiObject {
 public:
  GdiObject() noexcept = default;
  explicit GdiObject(T h) noexcept : m_handle(h) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : m_handle(other.Release()) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~GdiObject() { Reset(); }

  T Get() const noexcept { return m_handle; }
  operator T() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return m_handle != nullptr; }
  void Reset(T h = nullptr) noexcept {
    const T old = std::exchange(m_handle, h);
    if (old) DeleteObject(old);
  }
  T Release() noexcept { return std::exchange(m_handle, nullptr); }

 private:
  T m_handle = nullptr;
};

using UniquePen = GdiObject<HPEN>;
using UniqueBrush = GdiObject<HBRUSH>;
using UniqueFont = GdiObject<HFONT>;
using UniqueBitmap = GdiObject<HBITMAP>;
using UniqueRegion = GdiObject<HRGN>;

// Selects an object into a DC and puts the previous one back on leaving the scope.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ object) noexcept
      : m_dc(dc), m_old(dc && object ? SelectObject(dc, object) : nullptr) {
    if (m_old == HGDI_ERROR) m_old = nullptr;
  }
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;
  ~SelectObjectScope() { Restore(); }

  bool Selected() const noexcept { return m_old != nullptr; }
  // Puts the previous object back now.
  void Restore() noexcept {
    if (m_old) SelectObject(m_dc, std::exchange(m_old, nullptr));
  }

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// A window's DC (GetDC / ReleaseDC); a null window gives the screen DC.
class WindowDC {
 public:
  explicit WindowDC(HWND wnd) noexcept : m_wnd(wnd), m_dc(GetDC(wnd)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (m_dc) ReleaseDC(m_wnd, m_dc);
  }
  HDC Get() const noexcept { return m_dc; }
  operator HDC() const noexcept { return m_dc; }

 private:
  HWND m_wnd;
  HDC m_dc;
};

// A memory DC compatible with another one (null: the screen); DeleteDC on destruction.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatible = nullptr) noexcept : m_dc(CreateCompatibleDC(compatible)) {}
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    if (m_dc) DeleteDC(m_dc);
  }
  HDC Get() const noexcept { return m_dc; }
  operator HDC() const noexcept { return m_dc; }

 private:
  HDC m_dc;
};

// A 32-bit DIB section of width x height (top-down rows unless bottomUp;
// pixels 0x00RRGGBB) with *bits at its pixels when bits is given; null when
// it cannot be made. The caller owns the bitmap.
inline HBITMAP MakeDibSection32(int width, int height, bool bottomUp = false,
                                void** bits = nullptr) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = bottomUp ? height : -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bits) *bits = bitmap ? pixels : nullptr;
  return bitmap;
}

// GDI+ for the lifetime of the object. Ok() tells whether start-up succeeded.
class GdiplusSession {
 public:
  GdiplusSession() noexcept;
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  ~GdiplusSession();
  bool Ok() const noexcept { return m_token != 0; }

 private:
  ULONG_PTR m_token = 0;
};

}  // namespace Base
