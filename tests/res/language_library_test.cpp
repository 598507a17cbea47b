// The language libraries: each loads as an ordinary module (LoadLibraryExA,
// no flags) and gives every string id the code loads, with the exact texts of
// its language (UTF-16, so the UTF-8 sources must have been converted right).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/NavrelResource.h"

namespace {

struct StringCase {
  UINT id;
  const wchar_t* english;
  const wchar_t* german;
  const wchar_t* japanese;
};

// Every id that the code loads from a language library. The product texts
// 8001 and 8003 are the same in every language.
const StringCase kStrings[] = {
    {IDS_NAVREL, L"Halvor Navrel Control 11.0", L"Halvor Navrel Control 11.0",
     L"Halvor Navrel Control 11.0"},
    {IDS_NAVREL_PPG, L"Navrel Property Page 11.0", L"Navrel Property Page 11.0",
     L"Navrel Property Page 11.0"},
    {IDS_CONFIG_FIGRA_PPG, L"Graphic Objects", L"Grafikobjekte",
     L"\x30b0\x30e9\x30d5\x30a3\x30c3\x30af \x30aa\x30d6\x30b8\x30a7\x30af\x30c8"},
    {IDS_NAVREL_PPG_CAPTION, L"General", L"Allgemein", L"\x5168\x822c"},
    {IDS_TRACK_OPTIONS_PPG, L"Track Options", L"Spuroptionen",
     L"\x30c8\x30e9\x30c3\x30af \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_MAPPOINT_PPG, L"MapPoint Options", L"MapPoint-Optionen",
     L"MapPoint \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_MAPPLEG_PPG, L"MappleG Options", L"MappleG-Optionen",
     L"MappleG \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_MAPPLEX_PPG, L"MappleX Options", L"MappleX-Optionen",
     L"MappleX \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_BITMAP_MAP_PPG, L"Bitmap Map Options", L"Bitmap-Karten-Optionen",
     L"\x30d3\x30c3\x30c8\x30de\x30c3\x30d7\x5730\x56f3 \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_ONLINE_MAP_PPG, L"Online Map Options", L"Online-Karten-Optionen",
     L"\x30aa\x30f3\x30e9\x30a4\x30f3\x5730\x56f3 \x30aa\x30d7\x30b7\x30e7\x30f3"},
    {IDS_MARK_COLOR_SIGNAL, L"Mark Color", L"Markierungsfarbe", L"\x30de\x30fc\x30af\x306e\x8272"},
    {IDS_MARK_FILL_COLOR_SIGNAL, L"Mark Fill Color", L"Markierungsf\x00fcllfarbe",
     L"\x30de\x30fc\x30af\x306e\x5857\x308a\x3064\x3076\x3057\x8272"},
    {IDS_FIGRA_BINDING_ERRORS,
     L"Graphic object \"%1\": these signals could not be assigned:\r\n%2",
     L"Grafikobjekt \x201e%1\x201c: diese Signale konnten nicht zugeordnet werden:\r\n%2",
     L"\x30b0\x30e9\x30d5\x30a3\x30c3\x30af \x30aa\x30d6\x30b8\x30a7\x30af\x30c8\x300c%1\x300d: "
     L"\x6b21\x306e\x4fe1\x53f7\x3092\x5272\x308a\x5f53\x3066\x3089\x308c\x307e\x305b\x3093"
     L"\x3067\x3057\x305f:\r\n%2"},
    {IDS_CONTROL_TITLE, L"GPS", L"GPS", L"GPS"},
    {IDS_TRACK_COLOR_SIGNAL, L"Track Color", L"Spurfarbe", L"\x30c8\x30e9\x30c3\x30af\x306e\x8272"},
    {IDS_MENU_CURSORS, L"Measurement Cursors", L"Messcursor",
     L"\x6e2c\x5b9a\x30ab\x30fc\x30bd\x30eb"},
    {IDS_MENU_MAP, L"Map", L"Karte", L"\x5730\x56f3"},
};

struct Library {
  const char* file;
  LANGID language;
  const wchar_t* StringCase::*text;
};

const Library kLibraries[] = {
    {"Navrel01.dll", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), &StringCase::english},
    {"Navrel49.dll", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), &StringCase::german},
    {"Navrel81.dll", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), &StringCase::japanese},
};

// The raw string-table entry, independent of LoadStringW's truncation rules.
std::wstring LoadRaw(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

class LanguageLibraryTest : public testing::TestWithParam<Library> {};

TEST_P(LanguageLibraryTest, LoadsAsModuleAndGivesEveryText) {
  const Library& lib = GetParam();
  HMODULE module = LoadLibraryExA(lib.file, nullptr, 0);
  ASSERT_NE(module, nullptr) << lib.file << " error " << GetLastError();
  for (const StringCase& c : kStrings) {
    EXPECT_EQ(LoadRaw(module, c.id), std::wstring(c.*lib.text)) << lib.file << " id " << c.id;
    // The block holding the id carries the library's language.
    const HRSRC block = FindResourceExW(module, MAKEINTRESOURCEW(6),
                                        MAKEINTRESOURCEW(c.id / 16 + 1), lib.language);
    EXPECT_NE(block, nullptr) << lib.file << " id " << c.id;
  }
  // An id no library has loads nothing (the caller falls back to the module).
  EXPECT_EQ(LoadRaw(module, 7999), L"");
  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageLibraryTest, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<Library>& p) {
                           std::string name(p.param.file);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
