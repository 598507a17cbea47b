// The module's own resources, linked into this test from the resource
// object library exactly as into the module: cursors with their hot spots,
// bitmaps in the sizes their users cut them into, the stock page's dialog,
// the registration strings in the module's language, version record and
// manifest.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "res/NavrelResource.h"

namespace {

HMODULE Self() { return GetModuleHandleW(nullptr); }

struct CursorCase {
  UINT id;
  DWORD hotX, hotY;
};

TEST(ModuleResources, CursorsWithTheirHotSpots) {
  const CursorCase cases[] = {
      {IDCUR_ARROW_UP, 16, 0},     {IDCUR_ARROW_LEFT, 0, 16}, {IDCUR_ARROW_RIGHT, 31, 16},
      {IDCUR_ARROW_DOWN, 16, 31}, {IDCUR_CROSSHAIR, 15, 15},
  };
  for (const auto& c : cases) {
    EXPECT_NE(FindResourceExW(Self(), MAKEINTRESOURCEW(12), MAKEINTRESOURCEW(c.id),
                              MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
              nullptr)
        << c.id;
    HCURSOR cursor = static_cast<HCURSOR>(
        LoadImageW(Self(), MAKEINTRESOURCEW(c.id), IMAGE_CURSOR, 32, 32, 0));
    ASSERT_NE(cursor, nullptr) << c.id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info)) << c.id;
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, c.hotX) << c.id;
    EXPECT_EQ(info.yHotspot, c.hotY) << c.id;
    // Monochrome: mask bitmap of double height, no colour bitmap.
    EXPECT_EQ(info.hbmColor, nullptr) << c.id;
    BITMAP mask{};
    ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof mask, &mask));
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
  }
}

struct BitmapCase {
  UINT id;
  LONG width, height;
};

TEST(ModuleResources, BitmapsInTheirCellSizes) {
  const BitmapCase cases[] = {
      {IDB_NAVREL, 16, 15},          {IDB_EMPTY_MAP, 32, 32},      {IDB_ROW_HEADER, 4, 30},
      {IDB_ANALYSIS_ICON, 20, 27},   {IDB_MAP_CHOOSER, 5 * 18, 18}, {IDB_ROW_BUTTONS, 20 * 16, 16},
  };
  for (const auto& c : cases) {
    HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(c.id));
    ASSERT_NE(bitmap, nullptr) << c.id;
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, c.width) << c.id;
    EXPECT_EQ(bm.bmHeight, c.height) << c.id;
    DeleteObject(bitmap);
  }
}

// The strip pictures are cut with a transparent colour: the cell corners
// must show it, or the image lists would draw boxes.
TEST(ModuleResources, StripsShowTheirTransparentColourInCellCorners) {
  struct StripCase {
    UINT id;
    int cell, count;
    COLORREF transparent;
  } cases[] = {{IDB_MAP_CHOOSER, 18, 5, RGB(255, 255, 255)},
               {IDB_ROW_BUTTONS, 16, 20, RGB(255, 0, 255)},
               {IDB_ANALYSIS_ICON, 20, 1, RGB(255, 255, 255)}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& c : cases) {
    HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(c.id));
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(GetPixel(dc, i * c.cell, 0), c.transparent) << c.id << " cell " << i;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
}

TEST(ModuleResources, StockPageDialogTemplate) {
  HRSRC res = FindResourceW(Self(), MAKEINTRESOURCEW(IDD_PROPPAGE_NAVREL), MAKEINTRESOURCEW(5));
  ASSERT_NE(res, nullptr);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(Self(), res)));
  ASSERT_NE(bytes, nullptr);
  // DLGTEMPLATEEX: dlgVer 1, signature 0xFFFF, then help id, ex style, style,
  // item count, x, y, cx, cy.
  WORD version = 0, signature = 0;
  std::memcpy(&version, bytes, 2);
  std::memcpy(&signature, bytes + 2, 2);
  ASSERT_EQ(version, 1);
  ASSERT_EQ(signature, 0xFFFF);
  DWORD style = 0;
  WORD items = 0;
  short cx = 0, cy = 0;
  std::memcpy(&style, bytes + 12, 4);
  std::memcpy(&items, bytes + 16, 2);
  std::memcpy(&cx, bytes + 22, 2);
  std::memcpy(&cy, bytes + 24, 2);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & DS_SETFONT);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(cx, 250);
  EXPECT_EQ(cy, 62);
  // No menu, class or title (one zero word each), then the font: 8 points,
  // "MS Shell Dlg".
  WORD points = 0;
  std::memcpy(&points, bytes + 32, 2);
  EXPECT_EQ(points, 8);
  const std::wstring face(reinterpret_cast<const wchar_t*>(bytes + 38));
  EXPECT_EQ(face, L"MS Shell Dlg");
  // A child window holding the one static text at its designed place.
  HWND page = CreateDialogParamW(Self(), MAKEINTRESOURCEW(IDD_PROPPAGE_NAVREL), GetDesktopWindow(),
                                 nullptr, 0);
  ASSERT_NE(page, nullptr);
  HWND text = FindWindowExW(page, nullptr, L"Static", nullptr);
  EXPECT_NE(text, nullptr);
  DestroyWindow(page);
}

TEST(ModuleResources, RegistrationStringsInTheModulesLanguage) {
  struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {IDS_NAVREL, L"Halvor Navrel Control 11.0"},
      {IDS_NAVREL_PPG, L"Navrel Property Page 11.0"},
      {IDS_NAVREL_PPG_CAPTION, L"General"},
      {IDS_CONFIG_FIGRA_PPG, L"Graphic Objects"},
      {IDS_TRACK_OPTIONS_PPG, L"Track Options"},
      {IDS_MAPPOINT_PPG, L"MapPoint Options"},
      {IDS_MAPPLEG_PPG, L"MappleG Options"},
      {IDS_MAPPLEX_PPG, L"MappleX Options"},
      {IDS_BITMAP_MAP_PPG, L"Bitmap Map Options"},
      {IDS_ONLINE_MAP_PPG, L"Online Map Options"},
  };
  for (const auto& c : cases) {
    const wchar_t* text = nullptr;
    const int length = LoadStringW(Self(), c.id, reinterpret_cast<LPWSTR>(&text), 0);
    EXPECT_EQ(std::wstring(text ? text : L"", length > 0 ? length : 0), c.text) << c.id;
    EXPECT_NE(FindResourceExW(Self(), MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(c.id / 16 + 1),
                              MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
              nullptr)
        << c.id;
  }
}

TEST(ModuleResources, VersionRecordAndManifest) {
  EXPECT_NE(FindResourceExW(Self(), MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                            MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
            nullptr);
  HRSRC manifest = FindResourceExW(Self(), MAKEINTRESOURCEW(24),
                                   MAKEINTRESOURCEW(IDR_NAVREL_MANIFEST),
                                   MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(manifest, nullptr);
  const char* xml = static_cast<const char*>(LockResource(LoadResource(Self(), manifest)));
  const std::string text(xml, SizeofResource(Self(), manifest));
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
  EXPECT_NE(FindResourceExW(Self(), L"TYPELIB", MAKEINTRESOURCEW(IDR_NAVREL_TYPELIB),
                            MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
            nullptr);
}

}  // namespace
