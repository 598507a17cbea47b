// Figra::VObjectImage: the picture of a bitmap or park-control object (the
// strip read from its file, or the substitute picture of the language
// library), the cache of the frame last drawn, and the GDI+ session that
// keeps GDI+ running for as long as the picture exists: objects load their
// pictures when their signals are connected, outside any drawing context.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "figra/BitmapFrameCache.h"
#include "platform/CString.h"
#include "platform/Handles.h"

namespace Figra {

// The bitmap resource shown when an object's picture cannot be read.
constexpr UINT kSubstitutePictureId = 10;

struct VObjectImage {
  // First, so that it ends after the bitmaps below.
  Base::GdiplusSession gdiplus;
  // 32-bit ARGB, in memory (the file is not kept open).
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  // Read from the object's file (not the substitute picture).
  bool loaded = false;
  VBitmapFrameCache frames;
};

// The picture of file (absolute, or relative to folder) or, when it cannot
// be read, the substitute picture from the resource chain (loaded false;
// without a bitmap when that is missing too). Null for an empty folder: the
// object has no picture at all.
std::shared_ptr<VObjectImage> LoadObjectImage(const CString& file, const CString& folder);

}  // namespace Figra
