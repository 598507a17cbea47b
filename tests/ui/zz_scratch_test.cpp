/*
 * Times marker drawing for shapes 0 to 15 at extreme sizes and positions and prints the draws that
 * take longer than 20 ms; it has no expectations.
 */
#include "ui/DrawingFunctions.h"
#include <gtest/gtest.h>
#include <cstdio>
#include "canvas.h"
TEST(Scratch, Timing) {
  // Declared first, so it is destroyed last, after the pen and the graphics.
  Base::GdiplusSession s;
  std::printf("gdi objects %lu\n", GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  UiTest::Canvas canvas(96, 96, RGB(255,255,255));
  std::printf("gdi objects %lu\n", GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  Gdiplus::Graphics graphics(canvas.Dc());
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 1.0f);
  for (int32_t size : {INT32_MAX, INT32_MIN, -5, 1 << 20})
    for (int32_t pos : {0, INT32_MAX, INT32_MIN})
      for (int32_t shape = 0; shape <= 15; ++shape) {
        DWORD t0 = GetTickCount();
        DrawMarkerSymbol({&graphics, &pen}, pos, pos, 9, size, 0, shape);
        // GDI+ may batch its drawing; waiting here keeps the work inside the measured span.
        graphics.Flush(Gdiplus::FlushIntentionSync);
        DWORD t1 = GetTickCount();
        if (t1 - t0 > 20) std::printf("size %d pos %d shape %d: %lu ms\n", size, pos, shape, (unsigned long)(t1 - t0));
      }
}
