// Figra::VFigraDC, the drawing context of the graphic objects (a main
// picture drawn with GDI+ and a parallel pick picture whose pixel colour
// encodes the index of the object drawn there), and Figra::VDrawContext,
// what the overlay hands to Figra::VFigraObject::Draw.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "figra/FigraTypes.h"
#include "geometry/CoordTransformation.h"
#include "platform/WinTypes.h"

namespace Figra {

class VFigraDC {
 public:
  // Keeps the transformation without owning it; the language code chooses
  // the default font ("MS PGothic" for 81, else "MS Shell Dlg").
  VFigraDC(VCoordTransformation* transformation, int languageCode);
  VFigraDC(const VFigraDC&) = delete;
  VFigraDC& operator=(const VFigraDC&) = delete;
  virtual ~VFigraDC();

  // Main and pick memory DCs compatible with reference (may be null);
  // false when the main one cannot be made.
  bool CreateCompatible(HDC reference);
  // Selects into the main DC and rebuilds its graphics; null does nothing
  // and returns null.
  HGDIOBJ SelectBitmap(HBITMAP bitmap);
  // Selects into the pick DC; null releases the pick graphics.
  HGDIOBJ SelectPickBitmap(HBITMAP bitmap);
  void SetFont(const LOGFONTA& font);
  void FillSolidRect(const RECT* rect, COLORREF colour);
  // Fills rect of the pick picture with black (no object).
  void ClearPickArea(const RECT* rect);
  void FillRect(const RECT* rect, HBRUSH brush);
  std::shared_ptr<Gdiplus::Graphics> GetGraphics() const;
  HDC GetHdc() const;
  HDC GetPickHdc() const;
  // Pick colour for index + 1 in base 255; none for a negative or too large
  // index.
  void SetPickIndex(int index);
  // -1 for black (no object), else the index whose colour lies at point.
  int GetObjectIndexAt(POINT point) const;
  void EnableVisibilityCheck(bool enable);
  bool TransparentBltTo(HDC target, int x, int y, int width, int height,
                        COLORREF transparent) const;
  bool BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
              DWORD rop);
  bool BlitTo(HDC target, int x, int y, int width, int height, DWORD rop) const;
  VCoordTransformation* GetTransformation() const;
};

// Filled by the painter for one paint pass; the lists have one entry per
// drawing context.
struct VDrawContext {
  std::vector<VFigraDC*> dcs;          // borrowed
  std::vector<LONG> viewMasks;         // tested against an object's VISIBLE
  std::vector<bool> fixedSizes;        // flat symbols in pixel sizes
  std::vector<bool> clipFlags;         // cut world y below the clip limit
  std::vector<double> clipLimits;
  VFigraObject* selectedObject = nullptr;  // borrowed, null for none
  CString baseDirectory;                   // object files are resolved against it
  LONGLONG time = 0;                       // measurement time, ns
  bool live = false;                       // a measurement runs
  bool valuesUpdated = false;              // objects skip their own update
  bool invertColours = false;
};

}  // namespace Figra
