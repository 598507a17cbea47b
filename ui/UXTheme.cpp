// Visual styles: loading the library's entry points, the theme of one
// window, the item painter's states and colours, and the Explorer look.
#include "ui/UXTheme.h"

#include <strsafe.h>
#include <vssym32.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/Handles.h"

namespace Ui::Theme {

namespace {

// The length limit covers two cases: GetSystemDirectoryA answers 0 on failure and the needed size
// when the buffer is too small. It also keeps the full path within MAX_PATH: a directory of at
// most 243 characters plus the 12 of "\UXTHEME.DLL" makes 255.
HMODULE LoadFromSystemDirectory() {
  // Never by bare name: the search path could give another library.
  char directory[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 16) return nullptr;
  std::string path(directory, length);
  if (path.back() != '\\') path += '\\';
  path += "UXTHEME.DLL";
  return LoadLibraryA(path.c_str());
}

FARPROC ResolveEntry(HMODULE module, const char* name) { return GetProcAddress(module, name); }

void ReleaseLibrary(HMODULE module) { FreeLibrary(module); }

// A failed query gives 0, which LoadThemeLib treats as a system too old for visual styles.
DWORD SystemMajorVersion() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  return GetVersionExA(&version) ? version.dwMajorVersion : 0;
}

constexpr VUXTheme::Loader kSystemLoader = {&LoadFromSystemDirectory, &ResolveEntry,
                                            &ReleaseLibrary, &SystemMajorVersion};
// Loading, resolving, releasing and the version query all go through this pointer, so a replaced
// loader takes over every one of them. It is never null: SetLoaderForTesting turns null into the
// system's loader.
const VUXTheme::Loader* g_loader = &kSystemLoader;

// T is deduced from the member passed in, so each address gets that entry point's own signature. A
// name the library lacks leaves the member null.
template <class T>
void Resolve(HMODULE module, const char* name, T& entry) {
  entry = reinterpret_cast<T>(reinterpret_cast<void*>(g_loader->resolve(module, name)));
}

}  // namespace

VUXTheme::~VUXTheme() { ForgetThemeLib(); }

VUXTheme& VUXTheme::GetInstance() {
  // Made on first use and never destroyed by the runtime at unload: that
  // would free the library under the loader's lock.
  static VUXTheme* instance = new VUXTheme();
  return *instance;
}

// A failed attempt also counts as initialised, so later calls give null at once instead of trying
// to load again. Only OnThemeChanged or a replaced loader leads to another attempt.
VUXTheme* VUXTheme::GetUXThemePtr() {
  VUXTheme& theme = GetInstance();
  if (!theme.IsInitialized()) theme.LoadThemeLib();
  return theme.IsThemeLibLoaded() ? &theme : nullptr;
}

// The one instance is refilled in place, so pointers handed out earlier by GetUXThemePtr still
// point at the same object.
void VUXTheme::OnThemeChanged() { GetInstance().LoadThemeLib(); }

// m_bInitialized is left as it was. Once a load has been attempted, a GetUXThemePtr after this
// call therefore gives null and does not bring the library back.
void VUXTheme::Shutdown() { GetInstance().ForgetThemeLib(); }

void VUXTheme::SetLoaderForTesting(const Loader* loader) {
  VUXTheme& theme = GetInstance();
  // Forgetting comes before the switch, so a module from the old loader is never passed to the new
  // loader's release. Clearing m_bInitialized makes the next GetUXThemePtr load again.
  theme.ForgetThemeLib();
  theme.m_bInitialized = false;
  g_loader = loader ? loader : &kSystemLoader;
}

bool VUXTheme::LoadThemeLib() {
  // Set before anything can fail, so that each early return below still counts as an attempt. The
  // unload that follows gives back the module of an earlier load; without it a reload would leak
  // one library reference.
  m_bInitialized = true;
  UnLoadThemeLib();
  if (g_loader->majorVersion() < 5) return false;
  const HMODULE module = g_loader->load();
  if (!module) return false;
// The list expands to one Resolve call per entry point, with the name used both as the exported
// string and as the member to fill.
#define NAVREL_UXTHEME_RESOLVE_ENTRY(name, needed) Resolve(module, #name, name);
  NAVREL_UXTHEME_ENTRY_POINTS(NAVREL_UXTHEME_RESOLVE_ENTRY)
#undef NAVREL_UXTHEME_RESOLVE_ENTRY
  m_hThemeLib = module;

  // Every needed entry point, and an active theme; SetWindowTheme and
  // GetThemePropertyOrigin may be missing.
  bool complete = true;
// An entry marked false always passes. One missing needed entry makes complete false, and the test
// below then stops before calling IsThemeActive, which could itself be null.
#define NAVREL_UXTHEME_CHECK_ENTRY(name, needed) complete = complete && (!(needed) || name != nullptr);
  NAVREL_UXTHEME_ENTRY_POINTS(NAVREL_UXTHEME_CHECK_ENTRY)
#undef NAVREL_UXTHEME_CHECK_ENTRY
  if (complete && IsThemeActive()) return true;
  // Also reached when the library is complete but no theme is active. Callers then get null from
  // GetUXThemePtr and paint in system colours, until OnThemeChanged finds an active theme.
  UnLoadThemeLib();
  return false;
}

void VUXTheme::UnLoadThemeLib() {
  // The handle is copied first because ForgetThemeLib clears it. Clearing before the release means
  // no member points into a library that has been freed.
  const HMODULE module = m_hThemeLib;
  ForgetThemeLib();
  if (module) g_loader->release(module);
}

void VUXTheme::ForgetThemeLib() {
  m_hThemeLib = nullptr;
#define NAVREL_UXTHEME_FORGET_ENTRY(name, needed) name = nullptr;
  NAVREL_UXTHEME_ENTRY_POINTS(NAVREL_UXTHEME_FORGET_ENTRY)
#undef NAVREL_UXTHEME_FORGET_ENTRY
}

}  // namespace Ui::Theme

// ---------------------------------------------------------------------------
namespace {

using Ui::Theme::VUXTheme;

// TMT_BGTYPE and TMT_TEXTCOLOR.
constexpr int kBackgroundTypeProperty = 4001;
constexpr int kTextColorProperty = 3803;
// The item part of the tree-view and list-view classes, and its selected state.
constexpr int kItemPart = 1;
constexpr int kSelectedState = 3;

// 8-bit text of the ANSI code page as wide text; false when it cannot be made.
bool ToWide(const char* text, std::wstring& wide) {
  if (!text) return false;
  try {
    wide = Base::MbToWide(text, static_cast<int>(strlen(text)), CP_ACP);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary failure, which the text wrappers report as
    // E_HANDLE, just as they do for null text.
    return false;
  }
  return true;
}

}  // namespace

// Only fetches the library holder; no theme is open until Open is called. Without a usable library
// the pointer is null and the drawing wrappers answer E_HANDLE.
VThemeData::VThemeData(HWND hWnd, int, HDC hDC) : m_hWnd(hWnd), m_hDC(hDC) {
  m_pUxTheme = VUXTheme::GetUXThemePtr();
}

VThemeData::~VThemeData() { Close(); }

// S_OK only says that the class list was stored: the theme may still be missing, so check
// HasTheme. A handle that is already open is overwritten, not closed, so call Close first, as
// Reopen does.
HRESULT VThemeData::Open(const wchar_t* classList) {
  const HRESULT copied =
      StringCchCopyW(m_szClassList, sizeof(m_szClassList) / sizeof(m_szClassList[0]),
                     classList ? classList : L"");
  if (copied != S_OK) return copied;
  if (m_pUxTheme && classList && m_pUxTheme->OpenThemeData)
    m_hTheme = m_pUxTheme->OpenThemeData(m_hWnd, classList);
  return S_OK;
}

// May be called repeatedly, since the cleared handle turns a second call into a no-op. The
// destructor relies on this after an explicit Close.
void VThemeData::Close() {
  if (m_hTheme && m_pUxTheme && m_pUxTheme->CloseThemeData) m_pUxTheme->CloseThemeData(m_hTheme);
  m_hTheme = nullptr;
}

HRESULT VThemeData::Reopen() {
  Close();
  // Open writes into m_szClassList, so passing that buffer itself would make source and
  // destination overlap. The copy avoids this.
  const std::wstring classList = m_szClassList;
  return Open(classList.c_str());
}

// Neither DC is released here; both remain the caller's business. A null DC is accepted and makes
// the drawing wrappers answer E_HANDLE until another is set.
HDC VThemeData::SetDC(HDC hDC) {
  const HDC previous = m_hDC;
  m_hDC = hDC;
  return previous;
}

HRESULT VThemeData::DrawBackground(int part, int state, const RECT* rect, const RECT* clip) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->DrawThemeBackground(m_hTheme, m_hDC, part, state, rect, clip);
}

HRESULT VThemeData::DrawBackgroundEx(int part, int state, const RECT* rect,
                                     const DTBGOPTS* options) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->DrawThemeBackgroundEx(m_hTheme, m_hDC, part, state, rect, options);
}

HRESULT VThemeData::DrawText(int part, int state, const char* text, DWORD flags, DWORD flags2,
                             const RECT* rect, SIZE* extent) {
  std::wstring wide;
  if (!CanDraw() || !ToWide(text, wide)) return E_HANDLE;
  const HRESULT hr =
      m_pUxTheme->DrawThemeText(m_hTheme, m_hDC, part, state, wide.c_str(), -1, flags, flags2, rect);
  // Measuring happens even if drawing failed, and the returned result is that of the drawing
  // alone. If measuring fails, *extent keeps its old value. A measured rectangle from (4, 2) to
  // (54, 18) gives a size of 50 by 16.
  if (extent) {
    RECT measured = {0, 0, 0, 0};
    if (SUCCEEDED(m_pUxTheme->GetThemeTextExtent(m_hTheme, m_hDC, part, state, wide.c_str(), -1,
                                                 flags, rect, &measured)))
      *extent = SIZE{measured.right - measured.left, measured.bottom - measured.top};
  }
  return hr;
}

HRESULT VThemeData::GetTextExtent(int part, int state, const char* text, DWORD flags,
                                  const RECT* bounds, RECT* extent) {
  std::wstring wide;
  if (!CanDraw() || !ToWide(text, wide)) return E_HANDLE;
  return m_pUxTheme->GetThemeTextExtent(m_hTheme, m_hDC, part, state, wide.c_str(), -1, flags,
                                        bounds, extent);
}

HRESULT VThemeData::GetBackgroundContentRect(int part, int state, const RECT* bounds,
                                             RECT* content) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->GetThemeBackgroundContentRect(m_hTheme, m_hDC, part, state, bounds, content);
}

HRESULT VThemeData::GetBackgroundExtent(int part, int state, const RECT* content, RECT* extent) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->GetThemeBackgroundExtent(m_hTheme, m_hDC, part, state, content, extent);
}

HRESULT VThemeData::GetPartSize(int part, int state, const RECT* rect, THEMESIZE kind,
                                SIZE* size) {
  if (!CanDraw()) return E_HANDLE;
  // The cast only satisfies a declaration that takes a plain RECT*; the rectangle is input to the
  // call.
  return m_pUxTheme->GetThemePartSize(m_hTheme, m_hDC, part, state, const_cast<RECT*>(rect), kind,
                                      size);
}

HRESULT VThemeData::GetBackgroundRegion(int part, int state, const RECT* rect, HRGN* region) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->GetThemeBackgroundRegion(m_hTheme, m_hDC, part, state, rect, region);
}

HRESULT VThemeData::GetTextMetrics(int part, int state, TEXTMETRICW* metrics) {
  if (!CanDraw()) return E_HANDLE;
  // The library fills the wide record, whatever the header's declaration says.
  return m_pUxTheme->GetThemeTextMetrics(m_hTheme, m_hDC, part, state,
                                         reinterpret_cast<TEXTMETRIC*>(metrics));
}

HRESULT VThemeData::HitTestBackground(int part, int state, DWORD options, const RECT* rect,
                                      HRGN region, POINT point, WORD* hitCode) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->HitTestThemeBackground(m_hTheme, m_hDC, part, state, options, rect, region,
                                            point, hitCode);
}

HRESULT VThemeData::DrawEdge(int part, int state, const RECT* rect, UINT edge, UINT flags,
                             RECT* content) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->DrawThemeEdge(m_hTheme, m_hDC, part, state, rect, edge, flags, content);
}

HRESULT VThemeData::DrawIcon(int part, int state, const RECT* rect, HIMAGELIST images, int index) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->DrawThemeIcon(m_hTheme, m_hDC, part, state, rect, images, index);
}

HRESULT VThemeData::GetMetric(int part, int state, int property, int* value) {
  if (!CanDraw()) return E_HANDLE;
  return m_pUxTheme->GetThemeMetric(m_hTheme, m_hDC, part, state, property, value);
}

// ---------------------------------------------------------------------------
VThemedItemPainter::VThemedItemPainter(HWND hWnd, HDC hDC, int kind, bool applyExplorerFirst)
    : VThemeData(hWnd, 0, hDC), m_nKind(kind), m_nPartId(kind == 0 || kind == 1 ? kItemPart : 0) {
  // For kinds other than 0 and 1 the part is 0 and no theme is opened, so painting falls through
  // to system colours.
  OpenItemTheme(applyExplorerFirst);
}

void VThemedItemPainter::OpenItemTheme(bool applyExplorerFirst) {
  if (!m_pUxTheme) return;
  // The Explorer look must be set before the theme is opened, because OpenThemeData picks the
  // theme data according to what SetWindowTheme gave the window. If it cannot be set, nothing is
  // opened.
  if (applyExplorerFirst && !ApplyExplorerTheme(m_hWnd)) return;
  if (m_nKind == 0) Open(L"TreeView");
  else if (m_nKind == 1) Open(L"ListView");
  else return;
  if (!m_hTheme) return;
  // Only a theme that defines the selected item per state paints items;
  // one that defines it for the whole class (or cannot tell) paints them
  // in a way that does not show the state.
  PROPERTYORIGIN origin = PO_NOTFOUND;
  // GetThemePropertyOrigin is an optional entry point, so it is tested before use. Without it the
  // answer is false and the theme is closed again below.
  const bool perState =
      m_pUxTheme->GetThemePropertyOrigin &&
      SUCCEEDED(m_pUxTheme->GetThemePropertyOrigin(m_hTheme, m_nPartId, kSelectedState,
                                                   kBackgroundTypeProperty, &origin)) &&
      origin == PO_STATE;
  if (!perState) Close();
}

HRESULT VThemedItemPainter::DrawItemBackground(bool selected, bool disabled, bool greyed,
                                               const RECT& rect, UINT flags) {
  if (!m_hDC) return E_HANDLE;
  // A greyed item gets text settings only: nothing is filled, the background colour is left alone,
  // and the selected state and flags are ignored.
  if (greyed) {
    SetBkMode(m_hDC, TRANSPARENT);
    SetTextColor(m_hDC, GetSysColor(COLOR_GRAYTEXT));
    return S_OK;
  }
  // Must come before focus, hatching and colours are worked out, as they all depend on selected. A
  // disabled selected item is thus painted as unselected unless kKeepSelectionWhenDisabled is
  // given.
  if (disabled && selected && !(flags & kKeepSelectionWhenDisabled)) selected = false;
  // The flag lets a caller claim focus for a window that does not have it; otherwise the keyboard
  // focus decides. An unselected item never counts as focused.
  const bool focused =
      selected && ((flags & kFocused) || (m_hWnd && ::GetFocus() == m_hWnd));
  const bool hatched = selected && (flags & kHatchedSelection);

  COLORREF background = 0;
  if (selected) background = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  else background = GetSysColor(COLOR_WINDOW);
  COLORREF text = 0;
  // Highlight text is used only over a solid, focused selection. A hatched selection keeps the
  // window text colour, and a disabled item gets grey text whether selected or not.
  if (selected && !disabled && !hatched)
    text = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  else
    text = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);

  HRESULT result = S_OK;
  auto fill = [&](COLORREF colour, bool asHatch) {
    Base::UniqueBrush brush(asHatch ? CreateHatchBrush(HS_FDIAGONAL, colour)
                                    : CreateSolidBrush(colour));
    // If the brush cannot be made the fill is skipped, and the text colours are still set
    // afterwards.
    if (brush) FillRect(m_hDC, &rect, brush);
  };
  if (HasTheme() && !(flags & kNeverThemed)) {
    // The numbers are the item states shared by tree and list views: 1 normal, 2 hot, 3 selected,
    // 4 disabled, 5 selected without focus, 6 hot and selected. Hot wins over the others: a
    // selected item without focus gives 5, but with kHot 6, and a disabled unselected item with
    // kHot gives 2.
    int state = 0;
    if (selected) state = (flags & kHot) ? 6 : (focused ? 3 : 5);
    else state = (flags & kHot) ? 2 : (disabled ? 4 : 1);
    if (hatched) {
      fill(background, true);
      VThemeData::DrawBackground(m_nPartId, state, &rect, nullptr);
    } else {
      // The window colour goes down first because theme backgrounds may be partly transparent.
      // States 1 and 4 keep just this plain fill.
      fill(GetSysColor(COLOR_WINDOW), false);
      if (state != 1 && state != 4) VThemeData::DrawBackground(m_nPartId, state, &rect, &rect);
    }
    COLORREF themed = 0;
    // A disabled item takes the text colour of state 4 even when its background was drawn as
    // selected. If the theme gives no colour, the system colour chosen above stays and the failure
    // is returned, although the item has been painted.
    result = GetTextColor(disabled ? 4 : state, &themed);
    if (SUCCEEDED(result)) text = themed;
  } else {
    fill(background, hatched);
  }
  SetBkMode(m_hDC, TRANSPARENT);
  SetBkColor(m_hDC, background);
  SetTextColor(m_hDC, text);
  return result;
}

HRESULT VThemedItemPainter::DrawBackground(int state, const RECT& rect, COLORREF* textColour) {
  // The result is that of the drawing alone; a text colour missing from the theme does not change
  // it, and one is supplied even when drawing fails.
  const HRESULT hr = VThemeData::DrawBackground(m_nPartId, state, &rect, &rect);
  if (textColour) {
    COLORREF themed = 0;
    *textColour = SUCCEEDED(GetTextColor(state, &themed)) ? themed : GetSysColor(COLOR_WINDOWTEXT);
  }
  return hr;
}

HRESULT VThemedItemPainter::GetTextColor(int state, COLORREF* colour) {
  // CanDraw is not used here because a colour lookup needs no DC, so this works on a painter made
  // with a null one.
  if (!m_pUxTheme || !m_hTheme || !m_pUxTheme->GetThemeColor) return E_HANDLE;
  return m_pUxTheme->GetThemeColor(m_hTheme, m_nPartId, state, kTextColorProperty, colour);
}

HRESULT VThemedItemPainter::DrawText(int state, const char* text, DWORD flags, const RECT& rect,
                                     SIZE* extent) {
  return VThemeData::DrawText(m_nPartId, state, text, flags, 0, &rect, extent);
}

bool VThemedItemPainter::DrawFocus(RECT rect, bool themed) {
  if (!m_hDC) return false;
  if (!themed && HasTheme()) {
    // The rectangle was passed by value, so the caller's copy is unchanged: (0, 0, 100, 20) is
    // drawn as (1, 1, 99, 19). DrawFocusRect works by XOR, so a second call with the same
    // rectangle erases it.
    InflateRect(&rect, -1, -1);
    SetBkColor(m_hDC, GetSysColor(COLOR_WINDOW));
    SetTextColor(m_hDC, GetSysColor(COLOR_WINDOWTEXT));
  }
  return DrawFocusRect(m_hDC, &rect) != FALSE;
}

// ---------------------------------------------------------------------------
bool ApplyExplorerTheme(HWND window) {
  VUXTheme* theme = VUXTheme::GetUXThemePtr();
  if (!theme || !theme->SetWindowTheme) return false;
  // An entry point that answers anything but S_OK counts as failure, so painters asked to apply
  // this look first then open no theme.
  return theme->SetWindowTheme(window, L"Explorer", nullptr) == S_OK;
}

bool IsWindowClass(HWND window, const char* className) {
  if (!window || !className) return false;
  char name[256] = {};
  // The comparison is with the registered name, so a control superclassed under another name does
  // not match, even if it behaves like the original.
  if (GetClassNameA(window, name, sizeof(name)) == 0) return false;
  return lstrcmpiA(name, className) == 0;
}

bool IsTreeView(HWND window) { return IsWindowClass(window, "SysTreeView32"); }

bool IsListView(HWND window) { return IsWindowClass(window, "SysListView32"); }

bool IsExplorerThemeUsable(HWND window, int kind) {
  // A null DC is enough, since opening the theme and querying it need none. The check has a side
  // effect: the Explorer look is applied to the window and stays there, even when the answer is
  // false.
  VThemedItemPainter painter(window, nullptr, kind, true);
  return painter.HasTheme();
}

bool ApplyExplorerStyle(HWND window, int kind) {
  if (!IsExplorerThemeUsable(window, kind)) return false;
  if (kind == 0) {
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // Lines are removed because a tree view ignores full-row selection while TVS_HASLINES is set.
    // The other style bits are kept.
    style = (style | TVS_TRACKSELECT | TVS_FULLROWSELECT) & ~static_cast<LONG_PTR>(TVS_HASLINES);
    SetWindowLongPtrA(window, GWL_STYLE, style);
    return true;
  }
  if (kind == 1) {
    EnableListViewDoubleBuffer(window);
    return true;
  }
  return false;
}

bool ApplyExplorerStyleToTreeView(HWND window) { return ApplyExplorerStyle(window, 0); }

bool ApplyExplorerStyleToListView(HWND window) { return ApplyExplorerStyle(window, 1); }

void EnableListViewDoubleBuffer(HWND window) {
  // Message numbers in this range belong to the window's class, so another kind of control could
  // take them for something else.
  if (!IsListView(window)) return;
  const LRESULT style = SendMessageA(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  // A zero mask makes the control replace all extended styles with the given value. The current
  // ones are therefore read first and combined with the new bit; otherwise they would be lost.
  SendMessageA(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style | LVS_EX_DOUBLEBUFFER);
}
