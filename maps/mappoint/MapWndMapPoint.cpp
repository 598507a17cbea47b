// VMapWndMapPoint: window life, settings, the operations of the map-window
// contract over the MapPoint control, view changes, tracks and printing.
#include "maps/mappoint/MapWndMapPoint.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <new>
#include <vector>

#include "maps/MapPlaceholder.h"
#include "maps/mappoint/OptionDlgMapPoint.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"
#include "util/NumberText.h"

using Base::AutomationError;

namespace {

// Altitude of the locations made for pixels and the view bounds.
constexpr double kLocationAltitude = 100.0;
// Upper limit in SetZoomLevel, and the altitude that its level -1 stands for.
constexpr double kMaxAltitude = 39999.0;
constexpr double kDefaultAltitude = 16.0;
constexpr double kPi = 3.14159265358979323846;

// Positions are kept as whole micro-degrees: 52500000 becomes 52.5.
double Degrees(int32_t microDegrees) { return microDegrees / 1000000.0; }

CString LoadText(UINT id, const char* fallback) {
  CString text;
  // An empty resource string counts as missing too, so the user still gets the fallback text.
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

// "%g" without the process locale.
CString FormatGeneral(double value) {
  char buffer[64];
  // Six significant digits, as "%g" gives: 16.5 stays "16.5" and 1234567 becomes "1.23457e+06".
  // One byte of the buffer is held back for the terminator, which to_chars does not write.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, 6);
  *result.ptr = '\0';
  return CString(buffer);
}

bool LookupInteger(CMapStringToString* options, const char* key, int32_t& value) {
  CString text;
  // A missing key leaves value alone, so callers can pass a field that already holds its default.
  if (!options->Lookup(key, text)) return false;
  // A value that is no number keeps what the field held.
  return Base::ScanInteger(text, value);
}

// Copies every value and subkey of from into to, of any size.
bool CopyKeyTree(HKEY from, HKEY to) {
  // Asks for the longest names and the largest data first, so the buffers below fit every entry
  // without growing.
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  if (::RegQueryInfoKeyA(from, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                         &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // Serves the subkey loop and the value loop alike, hence the larger of both maxima. The reported
  // lengths leave out the terminating null, which needs room as well.
  std::vector<char> name(std::max(maxSubkey, maxName) + 2);
  for (DWORD i = 0; i < subkeys; ++i) {
    // The length is both input and output: the call replaces the buffer size with the name's
    // length, so it is set again on each pass.
    DWORD length = static_cast<DWORD>(name.size());
    if (::RegEnumKeyExA(from, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return false;
    HKEY source = nullptr, target = nullptr;
    if (::RegOpenKeyExA(from, name.data(), 0, KEY_READ, &source) != ERROR_SUCCESS) return false;
    const bool made = ::RegCreateKeyExA(to, name.data(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                                        nullptr) == ERROR_SUCCESS;
    // Recurses into the subkey; a failure at any depth comes back as false and ends the whole
    // copy.
    const bool copied = made && CopyKeyTree(source, target);
    if (target != nullptr) ::RegCloseKey(target);
    ::RegCloseKey(source);
    // Tested only after both keys are closed, so that an early return leaks no handle.
    if (!copied) return false;
  }
  std::vector<BYTE> data(maxData + 2);
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (::RegEnumValueA(from, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) !=
        ERROR_SUCCESS)
      return false;
    // Type and bytes are passed on unchanged, so binary and multi-string values survive as well as
    // text.
    if (::RegSetValueExA(to, name.data(), 0, type, data.data(), dataLength) != ERROR_SUCCESS) return false;
  }
  return true;
}

bool KeyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  // A key that exists but may not be read also counts as missing.
  if (::RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// The default value of a key as text; false when it is missing or no text.
bool ReadDefaultText(HKEY root, const CString& path, CString& text) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and so yields just the type and the size.
  bool ok = ::RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0;
  if (ok) {
    // Registry text need not end in a null; the extra zero byte makes sure that the buffer does.
    std::vector<char> buffer(size + 1, '\0');
    ok = ::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
         ERROR_SUCCESS;
    if (ok) text = buffer.data();
  }
  ::RegCloseKey(key);
  // An empty default value is reported as missing, which lets FindSampleMap go on to its second
  // key.
  return ok && !text.IsEmpty();
}

bool FindFirstMatch(const CString& folder, const char* pattern, CString& file) {
  WIN32_FIND_DATAA found{};
  // The folder must already end in a backslash, since the pattern and later the file name are
  // appended directly.
  HANDLE search = ::FindFirstFileA(folder + pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  do {
    // Folders whose names match are passed over; the first plain file ends the search. Without
    // one, file is left unchanged.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      file = folder + found.cFileName;
      ok = true;
    }
  } while (!ok && ::FindNextFileA(search, &found));
  ::FindClose(search);
  return ok;
}

// Searches depth first: a child's own title is compared before its descendants, and those before
// its next sibling. The comparison is exact, letter case included. Null when no window below
// parent matches.
HWND FindWindowByText(HWND parent, const char* text) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char title[64] = {};
    ::GetWindowTextA(child, title, sizeof title);
    if (std::strcmp(title, text) == 0) return child;
    if (HWND found = FindWindowByText(child, text)) return found;
  }
  return nullptr;
}

// Restores the clipboard's content after the map picture went through it,
// for the formats whose data can be copied.
class ClipboardKeeper {
 public:
  explicit ClipboardKeeper(HWND owner) : m_owner(owner) {
    if (!::OpenClipboard(owner)) return;
    // The formats are saved in the order of the enumeration and put back in it, because programs
    // often take the first format they understand.
    for (UINT format = ::EnumClipboardFormats(0); format != 0; format = ::EnumClipboardFormats(format)) {
      // Copies are needed because the handles belong to the clipboard and die when it is emptied.
      // A format that yields no copy is left out.
      if (HANDLE copy = Copy(format, ::GetClipboardData(format))) m_saved.push_back({format, copy});
    }
    ::CloseClipboard();
  }
  ~ClipboardKeeper() {
    if (!::OpenClipboard(m_owner)) {
      // The copies still belong to this object when the clipboard cannot be opened, so they are
      // freed here.
      for (const Saved& s : m_saved) Free(s.format, s.data);
      return;
    }
    ::EmptyClipboard();
    for (const Saved& s : m_saved) {
      // On success the system owns the handle and it must not be freed; only a refused one is
      // still ours.
      if (::SetClipboardData(s.format, s.data) == nullptr) Free(s.format, s.data);
    }
    ::CloseClipboard();
  }
  // Two keepers with the same handles would give them to the clipboard or free them twice.
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

 private:
  struct Saved {
    UINT format;
    HANDLE data;
  };
  static HANDLE Copy(UINT format, HANDLE data) {
    // The clipboard may list a format whose data cannot be fetched.
    if (data == nullptr) return nullptr;
    switch (format) {
      case CF_BITMAP: return ::CopyImage(data, IMAGE_BITMAP, 0, 0, 0);
      case CF_ENHMETAFILE: return ::CopyEnhMetaFileA(static_cast<HENHMETAFILE>(data), nullptr);
      // These formats cannot be duplicated as bytes: CF_METAFILEPICT, for one, is a memory block
      // holding a metafile handle, and a plain copy would share that metafile with the original.
      case CF_PALETTE:
      case CF_METAFILEPICT:
      case CF_OWNERDISPLAY:
      case CF_DSPBITMAP:
      case CF_DSPENHMETAFILE:
      case CF_DSPMETAFILEPICT:
        return nullptr;
      default: {
        // Everything else is global memory.
        const SIZE_T size = ::GlobalSize(data);
        const void* source = ::GlobalLock(data);
        if (source == nullptr) return nullptr;
        // SetClipboardData wants movable global memory, so the copy is allocated that way.
        HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* target = copy ? ::GlobalLock(copy) : nullptr) {
          std::memcpy(target, source, size);
          ::GlobalUnlock(copy);
        }
        ::GlobalUnlock(data);
        return copy;
      }
    }
  }
  // Has to match Copy: a format copied there by its own call needs its own release here, and the
  // rest is global memory.
  static void Free(UINT format, HANDLE data) {
    if (format == CF_BITMAP) ::DeleteObject(data);
    else if (format == CF_ENHMETAFILE) ::DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
    else ::GlobalFree(data);
  }

  HWND m_owner;
  std::vector<Saved> m_saved;
};

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

double MapPoint::LatitudeFromDistances(double D, double toNorth) {
  // Written as a negated comparison so that a distance that is not a number also ends here.
  if (!(D > 0.0)) return 0.0;
  // D is the distance from pole to pole, so it spans 180 degrees. With D = 20000 and toNorth =
  // 5000 the point lies 45 degrees below the north pole, at latitude 45. The clamp absorbs
  // distances slightly beyond D.
  return std::clamp(90.0 - toNorth * 180.0 / D, -90.0, 90.0);
}

double MapPoint::LongitudeFromDistances(double D, double latitude, double toMeridianPoint,
                                        double toWest) {
  if (!(D > 0.0)) return 0.0;
  // The point and its partner on the zero meridian share the latitude phi. On a sphere the cosine
  // of the angle between them is sin²(phi) + cos²(phi) * cos(longitude); the code below solves
  // this for the longitude. A distance d corresponds to the angle d * pi / D.
  const double phi = latitude * kPi / 180.0;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double denominator = cosPhi * cosPhi;
  // At the poles every longitude is the same point.
  if (denominator < 1e-12) return 0.0;
  // Rounding may carry the cosine a little past +-1.
  const double x = std::clamp((std::cos(toMeridianPoint * kPi / D) - sinPhi * sinPhi) / denominator, -1.0, 1.0);
  const double longitude = std::acos(x) * 180.0 / kPi;
  // The arc cosine gives no sign. The distance to the point at latitude 0, longitude -90 does:
  // under a quarter of the circumference, D / 2, means west. On the equator with D = 20000, 5000
  // from the zero meridian gives 45 degrees; toWest = 5000 makes it -45, toWest = 15000 leaves
  // +45.
  return toWest < D / 2.0 ? -longitude : longitude;
}

bool MapPoint::CopySettingsKey(HKEY root, const char* fromPath, const char* toPath) {
  // An existing target is left untouched and counts as success, so settings changed there since
  // the first copy are not overwritten.
  if (KeyExists(root, toPath)) return true;
  HKEY from = nullptr;
  if (::RegOpenKeyExA(root, fromPath, 0, KEY_READ, &from) != ERROR_SUCCESS) return false;
  HKEY to = nullptr;
  bool ok = ::RegCreateKeyExA(root, toPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr) ==
            ERROR_SUCCESS;
  // The target key exists from here on, even if the copying fails; that is why the failure branch
  // below has to remove it.
  if (ok) ok = CopyKeyTree(from, to);
  if (to != nullptr) ::RegCloseKey(to);
  ::RegCloseKey(from);
  // Half a copy would stop every later try: it goes again.
  if (!ok) ::RegDeleteTreeA(root, toPath), ::RegDeleteKeyA(root, toPath);
  return ok;
}

bool MapPoint::FindSampleMap(HKEY classesRoot, CString& file) {
  // A GUID in braces takes 38 characters and a null, which fits.
  wchar_t wide[40] = {};
  ::StringFromGUID2(kControlClsid, wide, 40);
  const CString clsid(wide);
  CString server;
  // The handler entry is read only when the server entry has no usable text.
  if (!ReadDefaultText(classesRoot, "CLSID\\" + clsid + "\\InprocServer32", server) &&
      !ReadDefaultText(classesRoot, "CLSID\\" + clsid + "\\InprocHandler32", server))
    return false;
  // Either kind of slash may end the folder part. C:\Maps\control.ocx leads to C:\Maps\Samples\; a
  // bare file name gives -1 here and so the relative folder Samples\.
  const int slash = std::max(server.ReverseFind('\\'), server.ReverseFind('/'));
  const CString folder = server.Left(slash + 1) + "Samples\\";
  // A *.ptm file is looked for only when the folder holds no *.ptt file.
  return FindFirstMatch(folder, "*.ptt", file) || FindFirstMatch(folder, "*.ptm", file);
}

VMapWnd* Maps::MakeMapPointMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  return new VMapWndMapPoint(owner, moduleDirectory);
}

// ---------------------------------------------------------------------------
// Life

VMapWndMapPoint::VMapWndMapPoint(IMapWndOwner* owner, const CString& moduleDirectory)
    : VMapWnd(owner, moduleDirectory) {}

VMapWndMapPoint::~VMapWndMapPoint() = default;

bool VMapWndMapPoint::HasControlWindow() const {
  // Object, window and control are tested in this order because each question needs the one before
  // it. Methods that talk to the control ask this first.
  return m_pControl != nullptr && m_pControl->GetSafeHwnd() != nullptr && m_pControl->HasControl();
}

VMapPointMap VMapWndMapPoint::ActiveMap() const {
  // Callers get an empty map instead of a null pointer and test it. Fetching the real one may
  // throw AutomationError, so the calls stand inside try blocks.
  if (!HasControlWindow()) return VMapPointMap();
  return m_pControl->GetActiveMap();
}

int VMapWndMapPoint::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (VMapWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Runs before the control is created, so the copied key is already in place when the control
  // starts.
  CopyRegistrySettings();
  if (m_pControl == nullptr) {
    auto control = std::make_unique<CMappointCtrl>();
    // The event is posted on as a message instead of being handled here. OnViewChanged calls back
    // into the map, and this way it runs after the control's event has returned.
    control->SetEventHandler(MapPoint::kViewChanged, [this](CAxEventArgs&) {
      if (m_hWnd != nullptr) PostMessage(kViewChangedMessage);
    });
    // Handled at once, unlike the view change: the answer written into the arguments must be there
    // before the event returns.
    control->SetEventHandler(MapPoint::kMouseDown, [this](CAxEventArgs& args) { OnMouseDown(args); });
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    if (control->CreateControl(MapPoint::kControlClsid, nullptr, WS_CHILD | WS_VISIBLE, client, this,
                               MapPoint::kControlId)) {
      // The member is set only after successful creation. A null m_pControl therefore means that
      // there is no control, and OnDraw relies on this to paint the placeholder.
      m_pControl = std::move(control);
      try {
        m_pControl->SetBorderStyle(0);
      } catch (const AutomationError&) {
        // A border is no reason to do without the map.
      }
    }
  }
  OpenMap();
  // A missing control or an unopened map does not fail the window; it stays and shows the
  // placeholder or an empty control.
  return 0;
}

void VMapWndMapPoint::OnDestroy() {
  // The control is wound up before the base class's OnDestroy, while its window still exists. The
  // two steps have separate try blocks so that a failure in the first does not skip BeforeClose.
  if (HasControlWindow()) {
    try {
      const VMapPointMap map = m_pControl->GetActiveMap();
      if (map && !map.GetSaved()) m_pControl->BeforeReplaceMap();
    } catch (const AutomationError&) {
    }
    try {
      m_pControl->BeforeClose();
    } catch (const AutomationError&) {
    }
    if (m_pOwner != nullptr && !m_pOwner->GetHostDirectory().IsEmpty())
      ::SetCurrentDirectoryA(m_pOwner->GetHostDirectory());
  }
  VMapWnd::OnDestroy();
}

// Reports the background as erased. The control covers the client area, so erasing beneath it
// would only flicker.
BOOL VMapWndMapPoint::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWndMapPoint::OnSize(UINT nType, int cx, int cy) {
  VMapWnd::OnSize(nType, cx, cy);
  // The window is tested, not HasControlWindow, because resizing needs no working control inside
  // it.
  if (m_pControl != nullptr && m_pControl->GetSafeHwnd() != nullptr)
    m_pControl->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

BOOL VMapWndMapPoint::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == kViewChangedMessage) {
    OnViewChanged();
    // A posted message has no one waiting for the result, yet the dispatcher may pass a place for
    // it.
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
  }
  return VMapWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void VMapWndMapPoint::OnDraw(HDC hDC) {
  // With a control there is nothing to paint here, since it draws the map itself.
  if (m_pControl != nullptr) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  Maps::DrawPlaceholder(hDC, client, LoadText(kIdsMissing, "The MapPoint control could not be created."),
                        m_pOwner != nullptr ? m_pOwner->GetLanguageCode() : 0);
}

void VMapWndMapPoint::OnMouseDown(CAxEventArgs& args) {
  // The right button without shift keys opens our context menu, not MapPoint's.
  if (args.Int32(0) != 2 || args.Int32(1) != 0) return;
  // Set before the tests below, so MapPoint's own menu stays away even when ours cannot open.
  args.SetBool(4, true);
  if (!m_mapOpen || m_hWnd == nullptr) return;
  HWND area = FindMapControlWindow();
  if (area == nullptr) return;
  POINT point{args.Int32(2), args.Int32(3)};
  ::ClientToScreen(area, &point);
  // Posted so that the menu opens after the control's event has returned. The position is in
  // screen coordinates by now, as WM_CONTEXTMENU expects.
  PostMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
}

HWND VMapWndMapPoint::FindMapControlWindow() const {
  if (!HasControlWindow()) return nullptr;
  HWND control = m_pControl->GetControlWindow();
  // The map area is a nested window of the control, recognised by its title. Null when it is not
  // found, so callers need a fallback or must give up.
  return control != nullptr ? FindWindowByText(control, "Map Control") : nullptr;
}

// ---------------------------------------------------------------------------
// Settings and the map file

void VMapWndMapPoint::CopyRegistrySettings() {
  MapPoint::CopySettingsKey(HKEY_CURRENT_USER, kNewerSettingsKey, kSettingsKey);
}

void VMapWndMapPoint::ApplyToolbars() const {
  // The settings hold four toolbars, so further ones are left as the control shows them. The
  // control counts from 1 and the array from 0. Errors go to the caller, which has to catch them.
  const int32_t count = std::min(m_pControl->GetToolbarCount(), 4);
  for (int32_t i = 1; i <= count; ++i) m_pControl->SetToolbarVisible(i, m_settings.ToolbarVisible[i - 1]);
}

bool VMapWndMapPoint::OpenMap() {
  if (!HasControlWindow()) return false;
  // With no file configured the first sample map becomes the setting, and SaveSettings later
  // stores it like a chosen file. If none is found, the name stays empty.
  if (m_settings.MapFileName.IsEmpty()) {
    CString sample;
    if (MapPoint::FindSampleMap(HKEY_CLASSES_ROOT, sample)) m_settings.MapFileName = sample;
  }
  try {
    const VMapPointMap map = m_pControl->GetActiveMap();
    if (map && !map.GetSaved()) m_pControl->BeforeReplaceMap();
  } catch (const AutomationError&) {
  }
  // Fetched before the map is opened and set again afterwards, whether or not the opening
  // succeeded.
  const CString hostDirectory = m_pOwner != nullptr ? m_pOwner->GetHostDirectory() : CString();
  // Stays false unless the control accepts the file, so a failed attempt is not taken for the
  // earlier map.
  m_mapOpen = false;
  try {
    m_pControl->OpenMap(m_settings.MapFileName);
    m_mapOpen = true;
  } catch (const AutomationError&) {
    const CWinApp* app = AfxGetApp();
    const CString text = LoadText(kIdsOpenFailed, "The map file could not be opened.") + "\n\n" +
                         m_settings.MapFileName;
    AfxShowMessageBox(m_hWnd, text, app ? app->m_pszAppName : nullptr, MB_OK | MB_ICONERROR);
  }
  // The control leaves the working directory in its map's folder.
  if (!hostDirectory.IsEmpty()) ::SetCurrentDirectoryA(hostDirectory);
  try {
    // A value above 1 means no choice yet: the control's unit is taken and folded to 0 or 1, so a
    // reading of 5 is stored as 1.
    if (m_settings.Units > 1) m_settings.Units = m_pControl->GetUnits() != 0 ? 1 : 0;
    m_pControl->SetUnits(m_settings.Units);
  } catch (const AutomationError&) {
  }
  try {
    // States below 5 pass through and larger ones fall back to 3: a stored 7 is applied as 3. The
    // setting itself is not changed.
    m_pControl->SetPaneState(m_settings.PaneState < 5 ? m_settings.PaneState : 3);
  } catch (const AutomationError&) {
  }
  try {
    ApplyToolbars();
  } catch (const AutomationError&) {
  }
  return m_mapOpen;
}

void VMapWndMapPoint::ApplySettings(const VMapPointSettings& settings) {
  // Kept so that a map that cannot be opened does not leave its settings behind.
  const VMapPointSettings old = m_settings;
  m_settings = settings;
  // Opening is also tried with an unchanged name when no map is open yet.
  bool reopen = !HasControlWindow() || !m_mapOpen;
  if (!reopen) {
    try {
      // Compared without case, as Windows file names are. An empty name differs from that of an
      // open file and so leads to OpenMap, which looks for a sample.
      reopen = m_settings.MapFileName.CompareNoCase(m_pControl->GetFileName()) != 0;
    } catch (const AutomationError&) {
      reopen = true;
    }
  }
  // OpenMap reads m_settings, so the new values must be stored before this call and can be taken
  // back only after it.
  if (reopen && !OpenMap()) {
    m_settings = old;
    return;
  }
  if (!HasControlWindow()) return;
  try {
    m_pControl->SetUnits(m_settings.Units);
  } catch (const AutomationError&) {
  }
  try {
    ApplyToolbars();
  } catch (const AutomationError&) {
  }
}

void VMapWndMapPoint::SaveSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  CString text;
  text.Format("%d", m_settings.Units);
  options->SetAt("Units", text);
  options->SetAt("Altitude", FormatGeneral(m_settings.Altitude));
  // Toolbars and pane are read from the control, where the user may have changed them, not from
  // m_settings. Without an open map their keys are not written, and entries already in options
  // remain.
  if (m_mapOpen && HasControlWindow()) {
    try {
      const int32_t count = m_pControl->GetToolbarCount();
      for (int32_t i = 1; i <= count; ++i) {
        CString key;
        key.Format("Toolbar%d", i);
        text.Format("%d", m_pControl->GetToolbarVisible(i) ? 1 : 0);
        options->SetAt(key, text);
      }
    } catch (const AutomationError&) {
    }
    // Its own try block: a toolbar that cannot be read must not cost the pane state.
    try {
      text.Format("%d", m_pControl->GetPaneState());
      options->SetAt("PaneState", text);
    } catch (const AutomationError&) {
    }
  }
  options->SetAt("MapFileName", m_settings.MapFileName);
}

void VMapWndMapPoint::LoadSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  LookupInteger(options, "Units", m_settings.Units);
  int32_t altitude = 0;
  // Goes through a local variable so that a missing or unreadable entry leaves the stored altitude
  // as it was.
  if (LookupInteger(options, "Altitude", altitude)) m_settings.Altitude = altitude;
  for (int i = 0; i < 4; ++i) {
    CString key;
    key.Format("Toolbar%d", i + 1);
    int32_t visible = 0;
    // Any number other than 0 shows the toolbar.
    if (LookupInteger(options, key, visible)) m_settings.ToolbarVisible[i] = visible != 0;
  }
  LookupInteger(options, "PaneState", m_settings.PaneState);
  CString file;
  if (options->Lookup("MapFileName", file)) m_settings.MapFileName = file;
}

VOlePropertyPage* VMapWndMapPoint::CreateOptionPage(bool measurementRunning) {
  // Brings the settings up to date first, because toolbars may have been switched in the control
  // since they were applied. The page then starts from what is visible.
  if (HasControlWindow()) {
    try {
      const int32_t count = std::min(m_pControl->GetToolbarCount(), 4);
      for (int32_t i = 1; i <= count; ++i) m_settings.ToolbarVisible[i - 1] = m_pControl->GetToolbarVisible(i);
    } catch (const AutomationError&) {
    }
  }
  // Null when memory runs out, so the caller has to test the result.
  return new (std::nothrow) VOptionDlgMapPoint(this, measurementRunning,
                                               m_pOwner != nullptr && m_pOwner->IsBrisenHost());
}

// ---------------------------------------------------------------------------
// Commands, vendor, scrolling and zoom

bool VMapWndMapPoint::OnUpdateMapCommand(CCmdUI*) { return false; }
bool VMapWndMapPoint::OnMapCommand(UINT) { return false; }

CString VMapWndMapPoint::GetVendor() { return "Microsoft MapPoint"; }

CString VMapWndMapPoint::GetVersion() {
  // Question marks stand for a missing control; an empty text means that the control exists but
  // the query failed.
  if (!HasControlWindow()) return "???";
  try {
    return m_pControl->GetVersion();
  } catch (const AutomationError&) {
    return CString();
  }
}

// Common frame for operations that alter the view. The keeper is made before the change and
// destroyed after it, also when the change throws. Without a map, or on an automation error, the
// call ends quietly.
void VMapWndMapPoint::ChangeView(const std::function<void(const VMapPointMap&)>& change) {
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return;
    VSavedStateKeeper keeper(map);
    change(map);
  } catch (const AutomationError&) {
  }
}

void VMapWndMapPoint::MapScroll(int direction) {
  static constexpr int32_t kDirections[] = {8, 6, 2, 4};
  // The range is tested before direction is used as an index; 1, for example, becomes 6.
  if (direction < 0 || direction > 3) return;
  ChangeView([&](const VMapPointMap& map) { map.Scroll(kDirections[direction], 0); });
}

void VMapWndMapPoint::ZoomIn() {
  ChangeView([](const VMapPointMap& map) { map.ZoomIn(); });
}

void VMapWndMapPoint::ZoomOut() {
  ChangeView([](const VMapPointMap& map) { map.ZoomOut(); });
}

int32_t VMapWndMapPoint::GetZoomLevel() {
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return -1;
    try {
      // Reading the zoom also refreshes the setting, and that is the altitude SaveSettings writes.
      m_settings.Altitude = map.GetAltitude();
    } catch (const AutomationError&) {
      // The stored altitude stands in.
    }
    return Base::TruncToInt32(m_settings.Altitude);
  } catch (const AutomationError&) {
    // Here -1 means that there is no map to ask, whereas SetZoomLevel takes -1 as the greatest
    // altitude; the two should not be passed through to each other.
    return -1;
  }
}

void VMapWndMapPoint::SetZoomLevel(int32_t level, bool useLevel) {
  VMapWnd::SetZoomLevel(level, useLevel);
  // Without useLevel the default of 16 applies. Otherwise -1 gives 39999, 0 is raised to 1 and
  // 50000 is cut to 39999.
  const double altitude = !useLevel     ? kDefaultAltitude
                          : level == -1 ? kMaxAltitude
                                        : std::clamp(static_cast<double>(level), 1.0, kMaxAltitude);
  if (!HasControlWindow()) return;
  try {
    const VMapPointMap map = m_pControl->GetActiveMap();
    if (map) {
      VSavedStateKeeper keeper(map);
      map.SetAltitude(altitude);
    }
    m_appliedAltitude = altitude;
  } catch (const AutomationError&) {
  }
}

// ---------------------------------------------------------------------------
// Positions

bool VMapWndMapPoint::PixelOf(const VMapPointMap& map, int32_t longitude, int32_t latitude, int32_t* x,
                              int32_t* y) const {
  try {
    const VMapPointLocation location = map.GetLocation(Degrees(latitude), Degrees(longitude), kLocationAltitude);
    if (!location) return false;
    // Both pixels are read before either output is written, so an error in the second call leaves
    // x and y untouched.
    const int32_t px = map.GetPixelX(location);
    const int32_t py = map.GetPixelY(location);
    *x = px;
    *y = py;
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

void VMapWndMapPoint::GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) {
  if (x == nullptr || y == nullptr) return;
  try {
    const VMapPointMap map = ActiveMap();
    // On failure the caller's values stay as they were; there is no other sign of it.
    if (map) PixelOf(map, longitude, latitude, x, y);
  } catch (const AutomationError&) {
  }
}

void VMapWndMapPoint::SetCenter(int32_t longitude, int32_t latitude) {
  ChangeView([&](const VMapPointMap& map) {
    // Made with the stored altitude, not the fixed one used for pixel lookups, because the view is
    // about to go to this location.
    const VMapPointLocation location = map.GetLocation(Degrees(latitude), Degrees(longitude), m_settings.Altitude);
    if (location) location.GoTo();
  });
}

void VMapWndMapPoint::GetMapScreenRect(RECT* rect) {
  if (rect == nullptr) return;
  *rect = GetMapClientRect();
  // Takes the map area if it is found, then the control's window, then our own. The rectangle is
  // relative to that window, and converting through another would shift it.
  HWND through = FindMapControlWindow();
  if (through == nullptr && HasControlWindow()) through = m_pControl->GetControlWindow();
  if (through == nullptr) through = m_hWnd;
  // A RECT is laid out as two points, so both corners are converted in one call.
  if (through != nullptr) ::MapWindowPoints(through, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

bool VMapWndMapPoint::MoveMap(int32_t longitude, int32_t latitude) {
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return false;
    const VMapPointLocation location = map.GetLocation(Degrees(latitude), Degrees(longitude), kLocationAltitude);
    if (!location) return false;
    const int32_t x = map.GetPixelX(location);
    const int32_t y = map.GetPixelY(location);
    // The margin comes from OnViewChanged and lies about 5 percent inside the map's edges. A
    // position within it, borders included, needs no move; one in the outer strip does, though it
    // is still visible.
    if (x >= m_viewMargin.left && x <= m_viewMargin.right && y >= m_viewMargin.top && y <= m_viewMargin.bottom)
      return false;
    VSavedStateKeeper keeper(map);
    // The location carries the fixed lookup altitude, so the view's own is read before GoTo and
    // set again afterwards; otherwise the zoom could change with the move.
    const double altitude = map.GetAltitude();
    location.GoTo();
    map.SetAltitude(altitude);
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

bool VMapWndMapPoint::GetCenter(int32_t* longitude, int32_t* latitude) {
  if (longitude == nullptr || latitude == nullptr || m_pObjectList == nullptr) return false;
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return false;
    // The centre is worked out from distances alone: three fixed points are measured against it,
    // and the two functions in MapPoint turn the results into degrees.
    const VMapPointLocation center = map.GetCenterLocation();
    const VMapPointLocation north = map.GetLocation(90.0, 0.0, kLocationAltitude);
    const VMapPointLocation west = map.GetLocation(0.0, -90.0, kLocationAltitude);
    const VMapPointLocation south = map.GetLocation(-90.0, 0.0, kLocationAltitude);
    if (!center || !north || !west || !south) return false;
    // Half the circumference in the map's own distance unit. Only ratios to it are used, so the
    // unit does not matter.
    const double D = map.GetDistance(north, south);
    const double lat = MapPoint::LatitudeFromDistances(D, map.GetDistance(north, center));
    // Needs the latitude just found: the longitude formula holds only for two points on the same
    // parallel.
    const VMapPointLocation meridian = map.GetLocation(lat, 0.0, kLocationAltitude);
    if (!meridian) return false;
    const double lon =
        MapPoint::LongitudeFromDistances(D, lat, map.GetDistance(meridian, center), map.GetDistance(west, center));
    *longitude = Base::TruncToInt32(lon * 1000000.0);
    *latitude = Base::TruncToInt32(lat * 1000000.0);
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

void VMapWndMapPoint::UpdateObjectPositions() {
  if (m_pObjectList == nullptr) return;
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return;
    for (POSITION pos = m_pObjectList->GetHeadPosition(); pos != nullptr;) {
      VGPSObject* object = m_pObjectList->GetNext(pos);
      // GetNext has already moved pos on, so skipping an object cannot stall the loop.
      if (object == nullptr || !object->HasPosition() || !object->IsVisible()) continue;
      int32_t x = 0, y = 0;
      // A failed lookup keeps the object's last screen position.
      if (!PixelOf(map, object->GetLongitude(), object->GetLatitude(), &x, &y)) continue;
      // Off the map: far enough outside that no mark shows.
      object->SetScreenX(x == -1 ? -50 : x);
      object->SetScreenY(y == -1 ? -50 : y);
    }
  } catch (const AutomationError&) {
  }
}

void VMapWndMapPoint::ZoomToTrack(const CList<VGPSPosition>* positions) {
  if (positions == nullptr || positions->IsEmpty()) return;
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return;
    std::vector<VMapPointLocation> locations;
    locations.reserve(static_cast<size_t>(positions->GetCount()));
    for (POSITION pos = positions->GetHeadPosition(); pos != nullptr;) {
      const VGPSPosition& p = positions->GetNext(pos);
      // Y is the latitude and X the longitude, both in micro-degrees, while GetLocation wants the
      // latitude first.
      locations.push_back(map.GetLocation(p.GetY() / 1000000.0, p.GetX() / 1000000.0, kLocationAltitude));
    }
    // The control takes the locations as an automation array of dispatch pointers.
    // SafeArrayPutElement adds a reference of its own, so the vector may still release its own.
    Base::SafeArray array(::SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(locations.size())));
    if (array.Get() == nullptr) return;
    for (LONG i = 0; i < static_cast<LONG>(locations.size()); ++i)
      if (FAILED(::SafeArrayPutElement(array.Get(), &i, locations[static_cast<size_t>(i)].Get()))) return;
    VSavedStateKeeper keeper(map);
    // One location that takes in the whole list, so going there sets position and zoom together.
    const VMapPointLocation covering = map.GetCoveringLocation(array.Get());
    if (covering) covering.GoTo();
  } catch (const AutomationError&) {
  }
}

bool VMapWndMapPoint::IsInsideView(double longitude, double latitude) const {
  if (m_pOwner == nullptr) return false;
  const VGPSPosition& first = m_pOwner->GetMapFirstCorner();   // west, north
  const VGPSPosition& second = m_pOwner->GetMapSecondCorner();  // east, south
  // The comparisons are strict, so a position exactly on the edge counts as outside. The corners
  // are those PublishViewBounds last reported, in micro-degrees.
  return first.GetX() < longitude && longitude < second.GetX() && second.GetY() < latitude &&
         latitude < first.GetY();
}

void VMapWndMapPoint::DrawPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) {
  // The cheap comparison with the published corners comes first and spares the calls into the
  // control for positions out of view.
  if (track == nullptr || !HasControlWindow() || !IsInsideView(longitude, latitude)) return;
  try {
    const VMapPointMap map = m_pControl->GetActiveMap();
    // A pixel of -1 means off the map, so these start values also count as no result.
    int32_t x = -1, y = -1;
    if (!map || !PixelOf(map, longitude, latitude, &x, &y) || x == -1 || y == -1) return;
    track->PushTrackPoint(x, y, time, m_maxTrackPoints);
  } catch (const AutomationError&) {
  }
}

void VMapWndMapPoint::DrawObjects(VGPSObject* object) {
  if (m_pOwner == nullptr || m_pObjectList == nullptr || !m_pOwner->IsTrackDisplayed()) return;
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return;
    // A given object is drawn alone; null stands for the whole list except its first entry.
    if (object != nullptr) {
      DrawObjectTrack(object, map);
      return;
    }
    POSITION pos = m_pObjectList->GetHeadPosition();
    if (pos != nullptr) m_pObjectList->GetNext(pos);  // the second cursor's marker
    while (pos != nullptr) DrawObjectTrack(m_pObjectList->GetNext(pos), map);
  } catch (const AutomationError&) {
  }
}

// Rebuilds the screen points of one track from its stored positions. The owner is used without a
// test, so callers must have checked it, as DrawObjects does.
void VMapWndMapPoint::DrawObjectTrack(VGPSObject* object, const VMapPointMap& map) {
  VGPSTrack* track = object != nullptr ? object->GetTrack() : nullptr;
  if (track == nullptr || !object->IsTrackVisible()) return;
  // Old points belong to an earlier view. They go even if nothing is added below.
  track->RemoveAllTrackPoints();
  const bool measuring = m_pOwner->IsMeasurementRunning();
  const INT_PTR count = track->GetPositionCount();
  INT_PTR n = count;
  // While measuring, the walk goes back at most m_maxTrackPoints positions, which bounds the work
  // per redraw. A negative limit counts as 0 and ends the method with an empty track.
  if (measuring) n = std::min<INT_PTR>(n, std::max<int32_t>(0, m_maxTrackPoints));
  if (n < 1) return;
  // Indexed walks over the lists would be quadratic.
  std::vector<const VGPSPosition*> positions;
  std::vector<int64_t> times;
  positions.reserve(static_cast<size_t>(count));
  times.reserve(static_cast<size_t>(count));
  for (POSITION p = track->GetPositions().GetHeadPosition(); p != nullptr;)
    positions.push_back(&track->GetPositions().GetNext(p));
  for (POSITION t = track->GetTimes().GetHeadPosition(); t != nullptr;) times.push_back(track->GetTimes().GetNext(t));
  // Position i belongs to time i, so only the part that both lists cover can be used.
  const INT_PTR available = static_cast<INT_PTR>(std::min(positions.size(), times.size()));
  if (available < 1) return;

  double altitude = 0.0;
  try {
    altitude = map.GetAltitude();
  } catch (const AutomationError&) {
  }
  // The higher the view, the fewer positions are needed: altitude 50 takes every tenth, and
  // altitude 3 gives 0, raised to 1. An unreadable altitude stays 0 and so draws every position.
  const INT_PTR step = std::max<INT_PTR>(1, Base::TruncToInt32(altitude) / 5);
  // Rounds down to a multiple of step: 24 positions with step 10 give 20, then 10 and 0. The same
  // positions are thus chosen while the track grows, and the line does not jump.
  const INT_PTR last = ((available - 1) / step) * step;
  auto pixel = [&](INT_PTR index, int32_t* x, int32_t* y) {
    const VGPSPosition& p = *positions[static_cast<size_t>(index)];
    return PixelOf(map, Base::TruncToInt32(p.GetX()), Base::TruncToInt32(p.GetY()), x, y) && *x != -1 && *y != -1;
  };
  // The rounding may leave out the newest position, index 23 in that case. A finished track gets
  // it separately so that the line reaches its true end.
  if (last < available - 1 && !measuring) {
    int32_t x = 0, y = 0;
    if (pixel(available - 1, &x, &y)) track->AppendTrackPoint(x, y, times[static_cast<size_t>(available - 1)], false);
  }
  bool anyInside = false;
  // With step 10, let 40 lie inside, 30 and 20 outside and 10 inside. Points are added for 40 and
  // 30, then on re-entry for 20 with the flag true, then for 10. The line leaves and re-enters
  // across the edge, and longer stretches outside cost no points.
  bool outsideRun = false;
  INT_PTR lastOutside = -1;
  // Runs from the newest position to the oldest. i counts positions, not points, so n limits how
  // far back the walk goes whatever the step.
  for (INT_PTR i = 0; i < n && last - i >= 0; i += step) {
    const INT_PTR index = last - i;
    const VGPSPosition& p = *positions[static_cast<size_t>(index)];
    int32_t x = 0, y = 0;
    if (IsInsideView(p.GetX(), p.GetY())) {
      if (outsideRun && i != 0 && lastOutside >= 0) {
        int32_t ox = 0, oy = 0;
        if (pixel(lastOutside, &ox, &oy))
          track->AppendTrackPoint(ox, oy, times[static_cast<size_t>(lastOutside)], true);
      }
      if (pixel(index, &x, &y)) track->AppendTrackPoint(x, y, times[static_cast<size_t>(index)], false);
      anyInside = true;
      outsideRun = false;
      continue;
    }
    // The first position outside after inside ones lets the line leave the view.
    if (anyInside && !outsideRun && pixel(index, &x, &y))
      track->AppendTrackPoint(x, y, times[static_cast<size_t>(index)], false);
    outsideRun = true;
    // Overwritten on each position outside, so on re-entry it names the one nearest to the view in
    // the walk.
    lastOutside = index;
  }
}

// ---------------------------------------------------------------------------
// View changes

bool VMapWndMapPoint::PublishViewBounds() {
  if (m_pObjectList == nullptr || m_pOwner == nullptr) return false;
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return false;
    // Relies on the client rectangle that OnViewChanged has just set; with an old one the corners
    // would belong to another window size.
    const RECT& client = GetMapClientRect();
    const VMapPointLocation topLeft = map.GetLocationOfPixel(client.left, client.top);
    const VMapPointLocation bottomRight = map.GetLocationOfPixel(client.right, client.bottom);
    if (!topLeft || !bottomRight) return false;
    // North-west corner first, then south-east, as IsInsideView expects. Degrees become
    // micro-degrees: 52.5 is passed on as 52500000.
    m_pOwner->SetMapCorners(Base::TruncToInt32(topLeft.GetLongitude() * 1e6),
                            Base::TruncToInt32(topLeft.GetLatitude() * 1e6),
                            Base::TruncToInt32(bottomRight.GetLongitude() * 1e6),
                            Base::TruncToInt32(bottomRight.GetLatitude() * 1e6));
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

bool VMapWndMapPoint::PublishViewCenter() { return VMapWnd::PublishViewCenter(); }

void VMapWndMapPoint::OnViewChanged() {
  try {
    const VMapPointMap map = ActiveMap();
    if (!map) return;
    const int32_t width = map.GetWidth();
    const int32_t height = map.GetHeight();
    // The division comes first and drops the remainder: a width of 1050 gives 10 * 5 = 50, and one
    // under 100 gives no margin.
    const int32_t marginX = (width / 100) * 5;
    const int32_t marginY = (height / 100) * 5;
    m_viewMargin = RECT{marginX, marginY, width - marginX, height - marginY};
  } catch (const AutomationError&) {
    return;
  }
  HWND area = FindMapControlWindow();
  if (area == nullptr) area = m_pControl->GetControlWindow();
  RECT client{0, 0, 0, 0};
  if (area != nullptr) ::GetClientRect(area, &client);
  // Must come before GetMapScreenRect and PublishViewBounds, which both start from this rectangle.
  SetMapClientRect(client);
  RECT screen{0, 0, 0, 0};
  GetMapScreenRect(&screen);
  // The flag is true for the first report only and is cleared right after it.
  if (m_pOwner != nullptr) m_pOwner->SetOverlayRect(&screen, m_firstViewReport);
  m_firstViewReport = false;
  // Objects are redrawn only when bounds and centre are both published, because their tracks are
  // clipped against those bounds.
  if (!PublishViewBounds() || !PublishViewCenter()) return;
  RefreshAfterViewChange();
}

// ---------------------------------------------------------------------------
// Printing

void VMapWndMapPoint::DrawMapImage(HDC hdc, const RECT* rect) {
  if (hdc == nullptr || rect == nullptr || m_hWnd == nullptr) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  // Empty sizes would give a bitmap that cannot be created or a mapping with a zero extent.
  if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0) return;

  Base::MemoryDC memory(hdc);
  if (memory.Get() == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // The page is composed in a 24-bit bitmap, whatever the colour depth of the target, and copied
  // to hdc in one go at the end.
  Base::GdiObject<HBITMAP> picture(::CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!picture) return;
  // Declared after the bitmap and so destroyed before it: a bitmap must be out of the device
  // context when it is deleted.
  Base::SelectObjectScope selected(memory.Get(), picture.Get());
  RECT all{0, 0, width, height};
  ::FillRect(memory.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  ::SetMapMode(memory.Get(), MM_ANISOTROPIC);
  ::SetViewportOrgEx(memory.Get(), 0, 0, nullptr);
  ::SetViewportExtEx(memory.Get(), width, height, nullptr);
  ::SetWindowOrgEx(memory.Get(), client.left, client.top, nullptr);
  ::SetWindowExtEx(memory.Get(), clientWidth, clientHeight, nullptr);
  ::IntersectClipRect(memory.Get(), client.left, client.top, client.right, client.bottom);

  try {
    const VMapPointMap map = ActiveMap();
    if (map) {
      // The map goes through the clipboard; what the user had there comes back.
      ClipboardKeeper keeper(m_hWnd);
      map.CopyMap();
      if (::OpenClipboard(m_hWnd)) {
        // The handle belongs to the clipboard. It may be used only while the clipboard is open and
        // must not be deleted here.
        if (HBITMAP copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))) {
          BITMAP bm{};
          ::GetObjectA(copied, sizeof bm, &bm);
          // The picture may differ in height from the window, and it is aligned to the bottom
          // edge: a client height of 600 and a picture of 580 give top = 20.
          const int top = client.bottom - bm.bmHeight;
          Base::MemoryDC source(hdc);
          if (source.Get() != nullptr) {
            Base::SelectObjectScope in(source.Get(), copied);
            ::BitBlt(memory.Get(), 0, top, bm.bmWidth, bm.bmHeight, source.Get(), 0, 0, SRCCOPY);
          }
          ::CloseClipboard();
          // The objects are drawn with the same downward shift as the picture, or they would sit
          // beside their places on the map.
          RECT overlay = client;
          ::OffsetRect(&overlay, 0, top - client.top);
          if (m_pOwner != nullptr) m_pOwner->RefreshObjectsOnMap(memory.Get(), &overlay, false);
        } else {
          ::CloseClipboard();
        }
      }
    }
  } catch (const AutomationError&) {
    // The page shows white where the map would be.
  }

  ::SetMapMode(memory.Get(), MM_TEXT);
  ::SetWindowOrgEx(memory.Get(), 0, 0, nullptr);
  ::SelectClipRgn(memory.Get(), nullptr);
  ::BitBlt(hdc, rect->left, rect->top, width, height, memory.Get(), 0, 0, SRCCOPY);
}
