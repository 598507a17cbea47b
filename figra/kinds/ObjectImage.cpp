// Loading the picture of a bitmap or park-control object.
#include "figra/kinds/ObjectImage.h"

#include <cstring>

#include "platform/Handles.h"
#include "platform/ResourceHandle.h"
#include "util/PathUtil.h"

namespace Figra {

namespace {

// Larger pictures are not read (their decoded copy alone would take 256 MB).
constexpr uint64_t kMaxPicturePixels = uint64_t{8192} * 8192;

// A copy of picture in memory as 32-bit ARGB; null when it cannot be read.
std::unique_ptr<Gdiplus::Bitmap> CopyToMemory(Gdiplus::Bitmap& picture) {
  if (picture.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const UINT width = picture.GetWidth();
  const UINT height = picture.GetHeight();
  if (width == 0 || height == 0 || uint64_t{width} * height > kMaxPicturePixels) return nullptr;
  const INT w = static_cast<INT>(width), h = static_cast<INT>(height);
  std::unique_ptr<Gdiplus::Bitmap> copy(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  if (!copy || copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData in{}, out{};
  if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &in) != Gdiplus::Ok) {
    return nullptr;
  }
  if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &out) !=
      Gdiplus::Ok) {
    picture.UnlockBits(&in);
    return nullptr;
  }
  for (INT row = 0; row < h; ++row) {
    std::memcpy(static_cast<BYTE*>(out.Scan0) + static_cast<ptrdiff_t>(row) * out.Stride,
                static_cast<const BYTE*>(in.Scan0) + static_cast<ptrdiff_t>(row) * in.Stride,
                static_cast<size_t>(w) * 4);
  }
  copy->UnlockBits(&out);
  picture.UnlockBits(&in);
  return copy;
}

std::unique_ptr<Gdiplus::Bitmap> ReadPictureFile(const CString& path) {
  const std::wstring wide = Base::MbToWide(path.GetString(), path.GetLength(), CP_THREAD_ACP);
  if (wide.empty()) return nullptr;
  // Read, copied and closed at once, so the file can be replaced while the
  // object shows it.
  std::unique_ptr<Gdiplus::Bitmap> file(new Gdiplus::Bitmap(wide.c_str()));
  if (!file) return nullptr;
  return CopyToMemory(*file);
}

std::unique_ptr<Gdiplus::Bitmap> ReadSubstitutePicture() {
  const LPCSTR name = MAKEINTRESOURCEA(kSubstitutePictureId);
  HINSTANCE module = AfxFindResourceHandle(name, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (!module) return nullptr;
  Base::UniqueBitmap handle(LoadBitmapA(module, name));
  if (!handle) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromHBITMAP(handle.Get(), nullptr));
  if (!picture) return nullptr;
  return CopyToMemory(*picture);
}

}  // namespace

std::shared_ptr<VObjectImage> LoadObjectImage(const CString& file, const CString& folder) {
  if (folder.IsEmpty()) return nullptr;
  auto image = std::make_shared<VObjectImage>();
  if (!image->gdiplus.Ok()) return nullptr;
  image->bitmap = ReadPictureFile(MakeAbsolutePath(file.GetString(), folder.GetString()));
  image->loaded = image->bitmap != nullptr;
  if (!image->loaded) image->bitmap = ReadSubstitutePicture();
  return image;
}

}  // namespace Figra
