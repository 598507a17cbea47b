// Screenshots: the fake control's colour read back from the capture and from
// the PNG file written through GDI+.
#include <windows.h>
#include <ole2.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeControl.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/Screenshot.h"

namespace HostTest {
namespace {

// Compares single pixels of a control that paints one known colour, first in memory captures and
// then in a saved PNG. Each capture follows the same order: register the fake control, embed it,
// raise the window, pump messages so that it gets painted, then capture. Raising matters for the
// Screen method, which sees whatever covers the window, while Print takes the window by itself;
// the popup test relies on that difference. The last test covers refused arguments and a path that
// cannot be written.
std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + "navrel_host_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

TEST(Screenshot, CapturesTheControlAndSavesPng) {
  auto state = std::make_shared<FakeControlState>();
  FakeControlOptions options;
  // RGB stores red in the lowest byte, giving 0x00FF8000, whereas captured pixels have blue
  // lowest. The same colour is therefore expected as 0x000080FF below.
  options.paintColor = RGB(0, 128, 255);
  FakeControlRegistration registration(state, options);
  ASSERT_EQ(S_OK, registration.result());
  Host::HostOptions hostOptions;
  hostOptions.width = 160;
  hostOptions.height = 120;
  // Without a frame the capture is exactly 160 by 120, and its corner pixel already belongs to the
  // control.
  hostOptions.frameless = true;
  Host::HostContainer container(hostOptions);
  ASSERT_EQ(S_OK, container.Embed(kFakeControlClassId));
  // Above whatever else is on the shared display.
  SetWindowPos(container.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(container.Window());
  Host::PumpFor(200);

  struct Case {
    Host::CaptureMethod method;
    const char* name;
  };
  for (const Case& c : {Case{Host::CaptureMethod::Screen, "screen"},
                        Case{Host::CaptureMethod::Print, "print"}}) {
    SCOPED_TRACE(c.name);
    Host::Capture capture;
    ASSERT_EQ(S_OK, Host::CaptureWindow(container.Window(), &capture, c.method));
    EXPECT_EQ(160, capture.width);
    EXPECT_EQ(120, capture.height);
    EXPECT_EQ(0x000080FFu, capture.At(80, 60));
    EXPECT_EQ(0x000080FFu, capture.At(0, 0));
  }

  const std::string path = TempPath("shot.png");
  ASSERT_EQ(S_OK, Host::SaveWindowPng(container.Window(), path));
  {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // The test needs its own GDI+ startup before it can construct a Bitmap.
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    {
      const std::wstring widePath = Host::Widen(path);
      Gdiplus::Bitmap png(widePath.c_str());
      ASSERT_EQ(Gdiplus::Ok, png.GetLastStatus());
      EXPECT_EQ(160u, png.GetWidth());
      EXPECT_EQ(120u, png.GetHeight());
      GUID format;
      png.GetRawFormat(&format);
      EXPECT_TRUE(IsEqualGUID(Gdiplus::ImageFormatPNG, format));
      Gdiplus::Color pixel;
      ASSERT_EQ(Gdiplus::Ok, png.GetPixel(80, 60, &pixel));
      // GDI+ colours carry alpha in the top byte, so the saved pixel must be fully opaque: 0xFF in
      // front of 0080FF.
      EXPECT_EQ(0xFF0080FFu, pixel.GetValue());
    }
    // The inner block has already destroyed the Bitmap. It must be gone before shutdown, and it
    // would otherwise keep the file open and block the deletion below.
    Gdiplus::GdiplusShutdown(token);
  }
  DeleteFileA(path.c_str());
}

// A per-pixel-alpha popup over the window (as the control's overlay is):
// its opaque pixels are in the screen capture, its transparent ones show the
// window below; the printed capture has the window alone.
TEST(Screenshot, ScreenCaptureShowsLayeredPopupsOverTheWindow) {
  auto state = std::make_shared<FakeControlState>();
  FakeControlOptions options;
  options.paintColor = RGB(0, 128, 255);
  FakeControlRegistration registration(state, options);
  ASSERT_EQ(S_OK, registration.result());
  Host::HostOptions hostOptions;
  hostOptions.width = 160;
  hostOptions.height = 120;
  hostOptions.frameless = true;
  Host::HostContainer container(hostOptions);
  ASSERT_EQ(S_OK, container.Embed(kFakeControlClassId));
  // Above whatever else is on the shared display.
  SetWindowPos(container.Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(container.Window());
  Host::PumpFor(200);
  // The popup is placed in screen coordinates but the captures are read in window coordinates, so
  // this origin links the two.
  POINT origin{0, 0};
  ClientToScreen(container.Window(), &origin);

  WNDCLASSA popupClass{};
  popupClass.lpfnWndProc = DefWindowProcA;
  popupClass.hInstance = GetModuleHandleA(nullptr);
  popupClass.lpszClassName = "NavrelTestLayeredPopup";
  RegisterClassA(&popupClass);
  // Owned by the container's window, the popup stays above it in the z-order even though that
  // window is topmost. The layered style is required by UpdateLayeredWindow.
  HWND popup = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                               "NavrelTestLayeredPopup", "",
                               WS_POPUP | WS_VISIBLE, origin.x + 40, origin.y + 30, 40, 40,
                               container.Window(), nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, popup);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 40;
  // A negative height makes the bitmap top-down, so row y starts at pixels[y * 40].
  info.bmiHeader.biHeight = -40;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, picture);
  HGDIOBJ old = SelectObject(memory, picture);
  auto* pixels = static_cast<uint32_t*>(bits);
  // Left half opaque red, right half fully transparent.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = x < 20 ? 0xFFFF0000u : 0u;
  POINT at{origin.x + 40, origin.y + 30}, source{0, 0};
  SIZE size{40, 40};
  // AC_SRC_ALPHA expects premultiplied colours, which opaque red and all zeros both are. The
  // constant alpha of 255 leaves the per-pixel alpha as it is.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(popup, nullptr, &at, &size, memory, &source, 0, &blend, ULW_ALPHA));
  Host::PumpFor(200);

  Host::Capture screen, print;
  ASSERT_EQ(S_OK, Host::CaptureWindow(container.Window(), &screen, Host::CaptureMethod::Screen));
  ASSERT_EQ(S_OK, Host::CaptureWindow(container.Window(), &print, Host::CaptureMethod::Print));
  // The popup covers x 40 to 79 and y 30 to 69. Point (50, 50) is its pixel (10, 20), in the red
  // half; (70, 50) is its pixel (30, 20), in the transparent half.
  EXPECT_EQ(0x00FF0000u, screen.At(50, 50));   // the popup's opaque half
  EXPECT_EQ(0x000080FFu, screen.At(70, 50));   // the window through its transparent half
  EXPECT_EQ(0x000080FFu, screen.At(10, 10));   // beside the popup
  // Same point as the red one above: only the capture method differs.
  EXPECT_EQ(0x000080FFu, print.At(50, 50));

  DestroyWindow(popup);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
}

TEST(Screenshot, RefusesWhatItCannotCapture) {
  Host::Capture capture;
  EXPECT_EQ(E_INVALIDARG, Host::CaptureWindow(nullptr, &capture));
  EXPECT_EQ(E_POINTER, Host::CaptureWindow(GetDesktopWindow(), nullptr));
  // No successful call has filled the capture, so there is no picture to save.
  EXPECT_EQ(E_INVALIDARG, Host::SavePng(capture, TempPath("empty.png")));
  Host::HostOptions options;
  options.frameless = true;
  Host::HostContainer container(options);
  // Create gives a real window without embedding a control, so the save below gets a valid window
  // and its path is what has to fail.
  ASSERT_EQ(S_OK, container.Create());
  Host::PumpFor(20);
  // A folder that does not exist: a failure, not a success.
  EXPECT_TRUE(FAILED(Host::SaveWindowPng(container.Window(), "Z:\\no\\such\\folder\\x.png")));
}

}  // namespace
}  // namespace HostTest
