// Visual styles: Ui::Theme::VUXTheme, the process-wide holder of the
// visual-style library's entry points, reached only at run time so that the
// module loads where the library is missing; VThemeData, the theme of one
// window and class; VThemedItemPainter, which paints item backgrounds as
// tree and list views do, in system colours when no theme is usable; and the
// free functions that give windows the "Explorer" look.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include "platform/CString.h"
#include "ui/UiExport.h"

// The library's entry points, each once: its name, and whether the library
// is usable without it. X(name, needed) is expanded for the members, their
// loading and the check that a loaded library is complete.
#define NAVREL_UXTHEME_ENTRY_POINTS(X)          \
  X(OpenThemeData, true)                         \
  X(CloseThemeData, true)                        \
  X(DrawThemeBackground, true)                   \
  X(DrawThemeBackgroundEx, true)                 \
  X(DrawThemeText, true)                         \
  X(GetThemeBackgroundContentRect, true)         \
  X(GetThemeBackgroundExtent, true)              \
  X(GetThemePartSize, true)                      \
  X(GetThemeTextExtent, true)                    \
  X(GetThemeBackgroundRegion, true)              \
  X(GetThemeTextMetrics, true)                   \
  X(HitTestThemeBackground, true)                \
  X(DrawThemeEdge, true)                         \
  X(DrawThemeIcon, true)                         \
  X(IsThemePartDefined, true)                    \
  X(IsThemeBackgroundPartiallyTransparent, true) \
  X(GetThemeColor, true)                         \
  X(GetThemeMetric, true)                        \
  X(DrawThemeParentBackground, true)             \
  X(EnableTheming, true)                         \
  X(EnableThemeDialogTexture, true)              \
  X(GetThemeSysSize, true)                       \
  X(IsThemeActive, true)                         \
  X(SetWindowTheme, false)                       \
  X(GetThemePropertyOrigin, false)

namespace Ui::Theme {

class NAVREL_UI_EXPORT VUXTheme {
 public:
  // The loader the library comes from. Tests put their own in place.
  struct Loader {
    // Loads the library from the system directory; null when it cannot.
    HMODULE (*load)();
    FARPROC (*resolve)(HMODULE module, const char* name);
    void (*release)(HMODULE module);
    // The operating system's major version.
    DWORD (*majorVersion)();
  };

  virtual ~VUXTheme();

  // The instance when the library is loaded, else null; the first call
  // loads it. GUI thread only.
  static VUXTheme* GetUXThemePtr();
  // Loads the library again (after WM_THEMECHANGED).
  static void OnThemeChanged();
  // At module end: forgets the entry points. The library itself stays
  // loaded: freeing it is not allowed while the loader runs our detach.
  static void Shutdown();
  // Replaces the loader (null: the system's) and forgets what was loaded,
  // without freeing it; the next GetUXThemePtr loads through the new one.
  static void SetLoaderForTesting(const Loader* loader);

  // The 25 entry points, in this order; null when not resolved.
#define NAVREL_UXTHEME_DECLARE_ENTRY(name, needed) decltype(&::name) name = nullptr;
  NAVREL_UXTHEME_ENTRY_POINTS(NAVREL_UXTHEME_DECLARE_ENTRY)
#undef NAVREL_UXTHEME_DECLARE_ENTRY
  // A load was attempted.
  bool m_bInitialized = false;
  // The library, null when not loaded.
  HMODULE m_hThemeLib = nullptr;

 private:
  VUXTheme() = default;
  VUXTheme(const VUXTheme&) = delete;
  VUXTheme& operator=(const VUXTheme&) = delete;

  static VUXTheme& GetInstance();
  bool LoadThemeLib();
  void UnLoadThemeLib();
  // Clears the handle and the entry points without freeing the library.
  void ForgetThemeLib();
  bool IsInitialized() const { return m_bInitialized; }
  bool IsThemeLibLoaded() const { return m_hThemeLib != nullptr; }
};

}  // namespace Ui::Theme

// The theme of one window for one theme class. Every wrapper answers
// E_HANDLE without a DC, a library or an open theme, else the library's
// result; texts are 8-bit in the ANSI code page.
class VThemeData {
 public:
  // The second argument is not used.
  VThemeData(HWND hWnd, int unused, HDC hDC);
  virtual ~VThemeData();
  VThemeData(const VThemeData&) = delete;
  VThemeData& operator=(const VThemeData&) = delete;

  // Stores the class list (at most 31 characters) and opens its theme. A
  // copy that is cut or fails gives its error code, and nothing is opened.
  HRESULT Open(const wchar_t* classList);
  void Close();
  HRESULT Reopen();
  // The previous DC.
  HDC SetDC(HDC hDC);

  HRESULT DrawBackground(int part, int state, const RECT* rect, const RECT* clip);
  HRESULT DrawBackgroundEx(int part, int state, const RECT* rect, const DTBGOPTS* options);
  // With extent, also the drawn text's extent, measured within rect.
  HRESULT DrawText(int part, int state, const char* text, DWORD flags, DWORD flags2,
                   const RECT* rect, SIZE* extent = nullptr);
  HRESULT GetTextExtent(int part, int state, const char* text, DWORD flags, const RECT* bounds,
                        RECT* extent);
  HRESULT GetBackgroundContentRect(int part, int state, const RECT* bounds, RECT* content);
  HRESULT GetBackgroundExtent(int part, int state, const RECT* content, RECT* extent);
  HRESULT GetPartSize(int part, int state, const RECT* rect, THEMESIZE kind, SIZE* size);
  HRESULT GetBackgroundRegion(int part, int state, const RECT* rect, HRGN* region);
  HRESULT GetTextMetrics(int part, int state, TEXTMETRICW* metrics);
  HRESULT HitTestBackground(int part, int state, DWORD options, const RECT* rect, HRGN region,
                            POINT point, WORD* hitCode);
  HRESULT DrawEdge(int part, int state, const RECT* rect, UINT edge, UINT flags, RECT* content);
  HRESULT DrawIcon(int part, int state, const RECT* rect, HIMAGELIST images, int index);
  HRESULT GetMetric(int part, int state, int property, int* value);

  bool HasTheme() const { return m_hTheme != nullptr; }
  HTHEME GetTheme() const { return m_hTheme; }
  const wchar_t* GetClassList() const { return m_szClassList; }

 protected:
  // The library and an open theme and a DC are there.
  bool CanDraw() const { return m_hDC && m_pUxTheme && m_hTheme; }

  HWND m_hWnd;
  wchar_t m_szClassList[32] = {};
  HDC m_hDC;
  Ui::Theme::VUXTheme* m_pUxTheme;
  HTHEME m_hTheme = nullptr;
};

// Paints item backgrounds in the look of tree views (kind 0) or list views
// (kind 1); any other kind, and a theme that does not define the selected
// item per state, paint in system colours. Lives for one paint.
class VThemedItemPainter : public VThemeData {
 public:
  // DrawItemBackground flags.
  enum : UINT {
    kHot = 1,
    kHatchedSelection = 2,
    kNeverThemed = 4,
    kFocused = 8,
    kKeepSelectionWhenDisabled = 16,
  };

  VThemedItemPainter(HWND hWnd, HDC hDC, int kind, bool applyExplorerFirst);

  void CloseTheme() { Close(); }
  // Fills rect as an item in the given state and leaves the DC with a
  // transparent background, the background colour and the text colour to
  // draw the item's text with. E_HANDLE without DC.
  HRESULT DrawItemBackground(bool selected, bool disabled, bool greyed, const RECT& rect,
                             UINT flags);
  // The theme background of a state (rect also the clip); with textColour,
  // the theme's text colour of the state, else COLOR_WINDOWTEXT.
  HRESULT DrawBackground(int state, const RECT& rect, COLORREF* textColour = nullptr);
  // The theme's text colour of a state; E_HANDLE without theme.
  HRESULT GetTextColor(int state, COLORREF* colour);
  HRESULT DrawText(int state, const char* text, DWORD flags, const RECT& rect,
                   SIZE* extent = nullptr);
  // A focus rectangle; false without DC. Unthemed over an open theme it is
  // drawn 1 px inside, in window colours.
  bool DrawFocus(RECT rect, bool themed);

  int GetKind() const { return m_nKind; }
  int GetPartId() const { return m_nPartId; }

 private:
  void OpenItemTheme(bool applyExplorerFirst);

  int m_nKind;
  int m_nPartId;
};

// SetWindowTheme(window, L"Explorer", null); true when it answers S_OK,
// false without the library or the entry point.
bool ApplyExplorerTheme(HWND window);
// Class names compared without regard to case.
bool IsWindowClass(HWND window, const char* className);
bool IsTreeView(HWND window);
bool IsListView(HWND window);
// Whether a painter of the kind, with the Explorer look applied first, ends
// up with an open theme.
bool IsExplorerThemeUsable(HWND window, int kind);
// When usable: a tree view (kind 0) gets full-row track selection without
// lines, a list view (kind 1) double buffering.
bool ApplyExplorerStyle(HWND window, int kind);
bool ApplyExplorerStyleToTreeView(HWND window);
bool ApplyExplorerStyleToListView(HWND window);
void EnableListViewDoubleBuffer(HWND window);
