// Windows bitmap files for tests: the bytes of a 24-bit bottom-up BMP made
// from a colour per pixel, and writing one to disk.
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace TestSupport {

// pixel(x, y) gives the colour, y counted from the top.
inline std::string BmpBytes(int width, int height,
                            const std::function<COLORREF(int x, int y)>& pixel) {
  const int stride = (width * 3 + 3) & ~3;
  const size_t dataSize = static_cast<size_t>(stride) * static_cast<size_t>(height);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(dataSize);
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(dataSize);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  const size_t start = bytes.size();
  bytes.append(dataSize, '\0');
  for (int y = 0; y < height; ++y) {
    char* row = &bytes[start + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride)];
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      row[x * 3 + 0] = static_cast<char>(GetBValue(c));
      row[x * 3 + 1] = static_cast<char>(GetGValue(c));
      row[x * 3 + 2] = static_cast<char>(GetRValue(c));
    }
  }
  return bytes;
}

// Every pixel in one colour.
inline std::string BmpBytes(int width, int height, COLORREF colour) {
  return BmpBytes(width, height, [colour](int, int) { return colour; });
}

inline bool WriteBmp(const std::string& path, int width, int height,
                     const std::function<COLORREF(int x, int y)>& pixel) {
  const std::string bytes = BmpBytes(width, height, pixel);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace TestSupport
