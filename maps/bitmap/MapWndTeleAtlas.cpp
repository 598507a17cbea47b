// VMapWndTeleAtlas: the bitmap map back-end (picture, settings, commands,
// mouse protocol, painting and printing, tooltips of the location icons).
#include "maps/bitmap/MapWndTeleAtlas.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gps/GeoFunctions.h"
#include "maps/MapPlaceholder.h"
#include "maps/bitmap/CalibrationDlg.h"
#include "maps/bitmap/OptionDlgTeleAtlas.h"
#include "maps/locations/LocationDlg.h"
#include "maps/locations/LocationFile.h"
#include "maps/locations/LocationList.h"
#include "platform/NumericCast.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/NumberText.h"
#include "util/OpenFileDialog.h"
#include "util/PathUtil.h"

// Runs a map view whose content is a calibrated picture file. Commands, mouse and settings change
// the state of the VCalibratedBitmap, and Repaint marks the view as changed and invalidates the
// window. The next OnPaintMap draws through a memory DC, then reports the new corners to the
// owner. While drawing, the bitmap calls back into this class for locations and tooltips. Mouse
// clicks depend on two modes, the calibration step and the add-location flag. This lock is shared
// by all instances and held while loading a picture, moving the map and choosing the cursor.
CCriticalSection VMapWndTeleAtlas::s_lock;

namespace {

const char* const kPictureExtensions[] = {".bmp", ".BMP", ".jpg", ".JPG",
                                          ".gif", ".GIF", ".png", ".PNG"};

// The fallback is used both when the string resource is missing and when it is empty, so message
// boxes and the empty map do have a text.
CString LoadText(UINT id, const char* fallback) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

// An option-map value by key; false when the key is missing.
bool LookupOption(CMapStringToString* options, const char* key, CString& value) {
  return options->Lookup(key, value) != FALSE;
}

}  // namespace

bool Maps::ChoosePictureFile(HWND owner, CString& path, const char* defaultExtension,
                             DWORD flags) {
  VOpenFileOptions<char> options;
  // The filter is a list of description and pattern pairs separated by nulls. The last written
  // null and the literal's own terminator together form the double null that ends the list.
  options.filter =
      "Portable Network Graphics (*.png)\0*.png\0Windows Bitmap (*.bmp)\0*.bmp\0"
      "JPEG File Interchanger (*.jpg)\0*.jpg\0CompuServe Bitmap (*.gif)\0*.gif\0";
  options.defaultExtension = defaultExtension;
  options.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | flags;
  return ChooseFileToOpen(owner, path, options);
}

VMapWnd* Maps::MakeTeleAtlasMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  return new VMapWndTeleAtlas(owner, moduleDirectory);
}

VMapWndTeleAtlas::VMapWndTeleAtlas(IMapWndOwner* owner, const CString& moduleDirectory)
    : VMapWnd(owner, moduleDirectory) {}

VMapWndTeleAtlas::VMapWndTeleAtlas() = default;

// The bitmap holds a plain pointer back to this object, so it goes while the object is still
// whole. The back buffer can be deleted here because EndPaintBuffer has already taken it out of
// its DC.
VMapWndTeleAtlas::~VMapWndTeleAtlas() {
  DestroyToolTip();
  m_pBitmap.reset();
  if (m_pBackBuffer != nullptr) ::DeleteObject(m_pBackBuffer);
  m_pBackBuffer = nullptr;
}

// Looks for a listed extension anywhere after the first character, in all-lower or all-upper case.
// A name that consists of nothing but ".png" therefore does not count.
bool VMapWndTeleAtlas::HasPictureExtension(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  for (const char* extension : kPictureExtensions) {
    if (std::strstr(path + 1, extension) != nullptr) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Commands

bool VMapWndTeleAtlas::OnUpdateMapCommand(CCmdUI* pCmdUI) {
  if (pCmdUI == nullptr) return false;
  switch (pCmdUI->m_nID) {
    case kCmdShowLocations:
      pCmdUI->SetCheck(m_bDisplayLocations ? 1 : 0);
      return true;
    case kCmdCalibrate:
      // Matches StartCalibration, which does nothing without a picture.
      return m_pBitmap != nullptr;
    case kCmdLocationList:
    case kCmdAddLocation:
      return true;
    default:
      return false;
  }
}

bool VMapWndTeleAtlas::OnMapCommand(UINT commandId) {
  switch (commandId) {
    case kCmdShowLocations:
      m_bDisplayLocations = !m_bDisplayLocations;
      // With an empty list the picture looks the same either way. Otherwise the repaint also
      // brings or removes the tooltips, since each drawing rebuilds them.
      if (m_arrLocations.GetSize() > 0 && IsWindow()) Invalidate(TRUE);
      return true;
    case kCmdCalibrate:
      StartCalibration();
      return true;
    case kCmdLocationList: {
      VGPSLocationArray copy;
      // The dialog edits a copy, so cancelling leaves the list and its file untouched. On OK the
      // list is replaced first, because SaveLocations writes m_arrLocations.
      copy.Copy(m_arrLocations);
      VLocationList dialog(this, this, &copy);
      if (dialog.DoModal() == IDOK) {
        m_arrLocations.Copy(copy);
        SaveLocations();
        if (IsWindow()) Invalidate(TRUE);
      }
      if (IsWindow()) SetFocus();
      return true;
    }
    case kCmdAddLocation:
      // Choosing the command a second time leaves the mode again. Otherwise it lasts until the
      // next click has been handled or the right button ends it.
      m_bAddLocation = !m_bAddLocation;
      ::SetCursor(m_bAddLocation ? LoadModuleCursor(IDCUR_CROSSHAIR, IDC_CROSS)
                                 : ::LoadCursor(nullptr, IDC_ARROW));
      return true;
    default:
      return false;
  }
}

void VMapWndTeleAtlas::StartCalibration() {
  if (m_pBitmap == nullptr) return;
  // The step is also the number of the point the next click sets: 1, then 2, and 0 when no
  // calibration runs. Starting again in the middle begins with point 1.
  m_nCalibrationStep = 1;
  ::SetCursor(LoadModuleCursor(IDCUR_CROSSHAIR, IDC_CROSS));
  if (IsWindow()) SetFocus();
}

void VMapWndTeleAtlas::EndModes() {
  m_nCalibrationStep = 0;
  m_bAddLocation = false;
}

// ---------------------------------------------------------------------------
// Settings

void VMapWndTeleAtlas::SaveSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  // Works on a copy, so the path in use stays as it is while the stored one becomes relative to
  // the host's directories.
  CString relative = m_strDataFile;
  if (m_pOwner != nullptr) {
    MakePathRelative(relative, m_pOwner->GetHostDirectory(), m_pOwner->GetHostDirectory3());
  }
  if (relative.GetLength() > 2047) relative = relative.Left(2047);
  options->SetAt("DataFile", relative);
  // Without a loaded picture there is no current zoom, and the two keys are left as the map
  // already has them.
  if (m_pBitmap != nullptr) {
    options->SetAt("DataFileMCAL", relative + ".mcal");
    options->SetAt("ScaleFactor", Base::FormatFixed(m_pBitmap->m_dZoom, 6).c_str());
  }
  CString text;
  text.Format("%d", m_bDisplayLocations ? 1 : 0);
  options->SetAt("DisplayBitmap", text);
  // Written as a signed number, the form LoadSettings reads back: white is stored as 16777215, and
  // a value with the top bit set comes out negative and still survives the round trip.
  text.Format("%d", static_cast<int>(m_crBackground));
  options->SetAt("ColBackground", text);
}

void VMapWndTeleAtlas::LoadSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  CString value;
  // A missing key keeps the current value, here and below. Nothing is loaded at this point: path
  // and factor take effect when LoadMapPicture runs, so the settings have to be read before that.
  if (LookupOption(options, "DataFile", value)) m_strDataFile = value;
  if (LookupOption(options, "ScaleFactor", value)) {
    // Read as a single-precision value; a factor that is not positive or
    // does not parse would make the picture vanish, so it falls back to 1.0.
    const double factor = static_cast<float>(Base::TextToDouble(value));
    // Examples: 2.5 stays, 0.05 becomes 0.1, 250 becomes 100 and -2 becomes 1.0. NaN fails each
    // comparison and ends at 1.0 as well.
    m_dScaleFactor = (factor >= VCalibratedBitmap::kMinZoom && factor <= VCalibratedBitmap::kMaxZoom)
                         ? factor
                         : (factor > VCalibratedBitmap::kMaxZoom ? VCalibratedBitmap::kMaxZoom
                            : factor > 0.0                        ? VCalibratedBitmap::kMinZoom
                                                                  : 1.0);
  }
  if (LookupOption(options, "DisplayBitmap", value)) {
    m_bDisplayLocations = std::atoi(value) != 0;
  }
  if (LookupOption(options, "ColBackground", value)) {
    // Signed decimal; values beyond 32 bits are cut to the nearest bound.
    const long long colour = std::strtoll(value, nullptr, 10);
    m_crBackground = static_cast<COLORREF>(
        static_cast<int32_t>(std::clamp<long long>(colour, INT32_MIN, INT32_MAX)));
  }
}

VOlePropertyPage* VMapWndTeleAtlas::CreateOptionPage(bool) {
  // In the second host application the picture is fixed by the configuration.
  const bool readOnlyFile = m_pOwner != nullptr && m_pOwner->IsBrisenHost();
  // Gives null instead of throwing when memory runs out, so the caller has to test the result.
  return new (std::nothrow) VOptionDlgTeleAtlas(this, false, readOnlyFile);
}

CString VMapWndTeleAtlas::GetVendor() {
  if (m_pBitmap == nullptr) return CString();
  const char* path = m_strDataFile;
  // The later of the two separators counts: "C:\maps/town.png" gives "town.png". A path without a
  // separator is returned whole.
  const char* slash = std::max(std::strrchr(path, '\\'), std::strrchr(path, '/'));
  return CString(slash != nullptr ? slash + 1 : path);
}

CString VMapWndTeleAtlas::GetVersion() { return CString(); }

void VMapWndTeleAtlas::ApplyOptions(const VTeleAtlasOptions& options) {
  // The page's own path decides: testing the old one would keep a back-end
  // without a usable picture from ever taking a new one.
  const CString kept = m_strDataFile;
  // The colour is taken even when the path is refused below; the repaint at the end makes it
  // visible.
  m_crBackground = options.crBackground;
  if (HasPictureExtension(options.strDataFile)) {
    m_strDataFile = options.strDataFile;
    // An unchanged path, compared without regard to case, does not reload the picture. That keeps
    // the current zoom and scroll position, which a new bitmap would reset.
    if (m_strDataFile.CompareNoCase(kept) != 0) {
      if (m_pOwner != nullptr) {
        MakePathRelative(m_strDataFile, m_pOwner->GetHostDirectory(),
                         m_pOwner->GetHostDirectory3());
      }
      // The path may be relative now. EnsurePictureFile resolves it against the host directory and
      // stores the form that could be opened.
      LoadMapPicture();
    }
  }
  if (IsWindow()) Invalidate(TRUE);
}

// ---------------------------------------------------------------------------
// Picture

bool VMapWndTeleAtlas::EnsurePictureFile() {
  // Repeats until a file opens or the user answers no. Each pass starts from m_strDataFile, so a
  // newly chosen file goes through the same resolving and opening as a configured one.
  for (;;) {
    CString path = m_strDataFile;
    // A relative path is taken relative to the host directory, where it was
    // written relative to; the current directory may be anywhere.
    if (!path.IsEmpty() && m_pOwner != nullptr && !m_pOwner->GetHostDirectory().IsEmpty() &&
        !CheckFileExists(path)) {
      const CString resolved = m_pOwner->ResolveRelativePath(path, m_pOwner->GetHostDirectory());
      if (CheckFileExists(resolved)) path = resolved;
    }
    // With nothing usable the question names the module directory, but the
    // configured path stays unless the user picks another.
    if (path.IsEmpty()) path = m_moduleDirectory;
    // Opening a directory this way fails, as it would need FILE_FLAG_BACKUP_SEMANTICS. The module
    // directory set above thus leads to the question, and the attribute test below refuses a
    // directory in any case. The wide sharing lets the probe succeed while another program has the
    // file open.
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && (::GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::CloseHandle(file);
      m_strDataFile = path;
      // The path is kept even when its extension is refused; the result then tells LoadMapPicture
      // to stop without a bitmap.
      return HasPictureExtension(path);
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    const CString format = LoadText(kIdsPictureMissing,
                                    "The map picture \"%s\" cannot be opened.\nChoose another picture?");
    char question[1024];
    _snprintf(question, sizeof question - 1, format, static_cast<const char*>(path));
    // _snprintf writes no terminator when the text is cut, so the last byte is set by hand. A very
    // long path shortens the question instead of running past the buffer.
    question[sizeof question - 1] = '\0';
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    CString chosen("*.png");
    // Cancelling the file dialog keeps the old path, and the next pass asks the question again.
    if (Maps::ChoosePictureFile(GetSafeHwnd(), chosen, "png", 0)) m_strDataFile = chosen;
  }
}

bool VMapWndTeleAtlas::LoadMapPicture() {
  DestroyToolTip();
  // The old picture goes before the new one is sought. If the search fails, the window has no
  // picture and shows the empty map.
  m_pBitmap.reset();
  CSingleLock lock(&s_lock, TRUE);
  if (!EnsurePictureFile()) return false;
  if (HasPictureExtension(m_strDataFile)) {
    m_pBitmap = std::make_unique<VCalibratedBitmap>(this, m_strDataFile);
    // Takes the view size from the window now, so conversions before the first paint already have
    // one. The configured zoom then replaces the 1.0 a new bitmap starts with.
    m_pBitmap->OnSize();
    m_pBitmap->m_dZoom = m_dScaleFactor;
    m_bViewChanged = true;
  }
  if (IsWindow()) Invalidate(TRUE);
  return true;
}

void VMapWndTeleAtlas::LoadLocations() { Maps::LoadLocations(m_moduleDirectory, m_arrLocations); }

void VMapWndTeleAtlas::SaveLocations() { Maps::SaveLocations(m_moduleDirectory, m_arrLocations); }

// ---------------------------------------------------------------------------
// View

void VMapWndTeleAtlas::Repaint() {
  // Makes the next paint report the new corners to the owner; a plain Invalidate would redraw
  // without telling it.
  m_bViewChanged = true;
  // Conversions before the next paint must see the new layout.
  if (m_pBitmap != nullptr) m_pBitmap->UpdateDestRect();
  if (IsWindow()) Invalidate(TRUE);
}

// Moves by half a view: 0 is up, 1 right, 2 down and 3 left. In an 800 x 600 window direction 1
// centres the pixel (800, 300), which changes the x offset by -400 and leaves y alone.
// OnLButtonDown uses the same numbers for its edge zones.
void VMapWndTeleAtlas::MapScroll(int direction) {
  if (m_pBitmap == nullptr) return;
  RECT client{0, 0, 0, 0};
  if (IsWindow()) GetClientRect(&client);
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  switch (direction) {
    case 0: m_pBitmap->ScrollToCenter(w / 2, 0); break;
    case 1: m_pBitmap->ScrollToCenter(w, h / 2); break;
    case 2: m_pBitmap->ScrollToCenter(w / 2, h); break;
    case 3: m_pBitmap->ScrollToCenter(0, h / 2); break;
    default: break;
  }
  Repaint();
}

void VMapWndTeleAtlas::ZoomIn() {
  if (m_pBitmap == nullptr) return;
  m_pBitmap->ZoomIn();
  Repaint();
}

void VMapWndTeleAtlas::ZoomOut() {
  if (m_pBitmap == nullptr) return;
  m_pBitmap->ZoomOut();
  Repaint();
}

// Zoom in tenths: 2.5 gives 25. The -1 for a missing picture is the value SetZoomLevel takes as a
// request to fit.
int32_t VMapWndTeleAtlas::GetZoomLevel() {
  if (m_pBitmap == nullptr) return -1;
  // A hair below the tenth (2.5 stored as 2.4999...) must still count.
  return Base::TruncToInt32(m_pBitmap->m_dZoom * 10.0 + 1e-9);
}

void VMapWndTeleAtlas::SetZoomLevel(int32_t level, bool useLevel) {
  VMapWnd::SetZoomLevel(level, useLevel);
  // The position at the client centre is taken before the factor changes
  // and centred again after it: taken afterwards, with the old layout, the
  // view would drift off the centre at every step.
  int32_t longitude = 0;
  int32_t latitude = 0;
  // Brings m_rcDest up to date first, because GetCenter converts through it and a pending change
  // would give the wrong centre.
  if (m_pBitmap != nullptr) m_pBitmap->UpdateDestRect();
  const bool haveCenter = GetCenter(&longitude, &latitude);
  if (m_pBitmap != nullptr) {
    // Without useLevel the picture goes back to its natural size. A level counts tenths, so 25
    // sets 2.5, and levels outside 1 to 1000 are held at those bounds.
    if (!useLevel) {
      m_pBitmap->m_dZoom = 1.0;
    } else if (level == -1) {
      m_pBitmap->FitToWindow();
    } else {
      m_pBitmap->m_dZoom = std::clamp(level / 10.0, VCalibratedBitmap::kMinZoom,
                                      VCalibratedBitmap::kMaxZoom);
    }
    m_pBitmap->UpdateDestRect();
  }
  // A fit shows the whole picture centred; re-centring would undo it.
  if (haveCenter && !(useLevel && level == -1)) SetCenter(longitude, latitude);
  Repaint();
}

void VMapWndTeleAtlas::GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) {
  POINT p{0, 0};
  if (m_pBitmap != nullptr) p = m_pBitmap->LatLonToPixel(POINT{longitude, latitude});
  if (x != nullptr) *x = p.x;
  if (y != nullptr) *y = p.y;
}

POINT VMapWndTeleAtlas::ClientToGeo(POINT pixel) const {
  if (m_pBitmap == nullptr) return POINT{0, 0};
  return m_pBitmap->PixelToLatLon(pixel);
}

void VMapWndTeleAtlas::SetCenter(int32_t longitude, int32_t latitude) {
  if (m_pBitmap == nullptr) return;
  m_pBitmap->CenterOn(POINT{longitude, latitude});
  // Later conversions in the same pass see the new layout, not the last paint's.
  m_pBitmap->UpdateDestRect();
  Repaint();
}

void VMapWndTeleAtlas::GetMapScreenRect(RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{0, 0, 0, 0};
  if (!IsWindow()) return;
  GetClientRect(rect);
  ClientToScreen(rect);
}

// Keeps a moving position in view. While its pixel lies in the inner rectangle nothing changes and
// the result is false; otherwise the map is centred on it and the result is true. The margin stops
// the map from being redrawn at every small step.
bool VMapWndTeleAtlas::MoveMap(int32_t longitude, int32_t latitude) {
  CSingleLock lock(&s_lock, TRUE);
  RECT client{0, 0, 0, 0};
  if (IsWindow()) GetClientRect(&client);
  const RECT inner = DeflateGeoRectPercent(client, 80);
  POINT p{0, 0};
  if (m_pBitmap != nullptr) p = m_pBitmap->LatLonToPixel(POINT{longitude, latitude});
  if (PtInGeoRect(inner, p)) return false;
  if (IsWindow()) {
    // Paints at once instead of waiting for the next paint message, so the window shows the moved
    // map when the call returns.
    HDC hdc = ::GetDC(GetSafeHwnd());
    if (hdc != nullptr) {
      HDC memory = BeginPaintBuffer(hdc, client, true);
      if (m_pBitmap != nullptr) {
        m_pBitmap->CenterOn(POINT{longitude, latitude});
        if (memory != nullptr) m_pBitmap->Draw(memory, client);
        // Draw has done this already, but it is skipped when no memory DC could be created. The
        // conversions that follow need the new layout either way.
        m_pBitmap->UpdateDestRect();
      }
      EndPaintBuffer(hdc, client, memory);
      ::ReleaseDC(GetSafeHwnd(), hdc);
    }
  } else if (m_pBitmap != nullptr) {
    // Without a window there is nothing to paint, yet the layout still has to follow the position.
    m_pBitmap->CenterOn(POINT{longitude, latitude});
    m_pBitmap->UpdateDestRect();
  }
  Repaint();
  return true;
}

// Reports true even when there is no picture or no calibration; the position is then 0,0, which
// CenterOn ignores. Callers can therefore hand the result to SetCenter without a test of their
// own.
bool VMapWndTeleAtlas::GetCenter(int32_t* longitude, int32_t* latitude) {
  if (longitude == nullptr || latitude == nullptr) return false;
  RECT client{0, 0, 0, 0};
  if (IsWindow()) GetClientRect(&client);
  const POINT geo = ClientToGeo(
      POINT{(client.right - client.left) / 2, (client.bottom - client.top) / 2});
  *longitude = geo.x;
  *latitude = geo.y;
  return true;
}

void VMapWndTeleAtlas::UpdateObjectPositions() {
  if (m_pOwner != nullptr) StoreObjectPositions();
}

void VMapWndTeleAtlas::ZoomToTrack(const CList<VGPSPosition>* positions) {
  VGeoBox box;
  if (m_pBitmap == nullptr || !TrackBoxWithMargins(positions, &box)) return;
  // ZoomToGeoRect uses the absolute spans and the middle of the rectangle, so the smaller latitude
  // may stand in top.
  m_pBitmap->ZoomToGeoRect(RECT{Base::ClampToInt32(box.minX), Base::ClampToInt32(box.minY),
                                Base::ClampToInt32(box.maxX), Base::ClampToInt32(box.maxY)});
  // ZoomToGeoRect ends by changing the offsets, so the rectangle has to be computed once more.
  m_pBitmap->UpdateDestRect();
  Repaint();
}

void VMapWndTeleAtlas::DrawPosition(int32_t longitude, int32_t latitude, int64_t time,
                                    VGPSTrack* track) {
  if (m_pOwner == nullptr || track == nullptr) return;
  PushTrackPosition(longitude, latitude, time, track);
}

void VMapWndTeleAtlas::DrawObjects(VGPSObject* object) {
  if (m_pOwner == nullptr || m_pObjectList == nullptr || !m_pOwner->IsTrackDisplayed()) return;
  RebuildPixelTracks(object);
}

// ---------------------------------------------------------------------------
// Painting

void VMapWndTeleAtlas::OnDraw(HDC hDC) {
  // Outside printing OnPaintMap takes neither argument and fetches the window's own DC. The empty
  // rectangle just provides a valid pointer.
  const RECT empty{0, 0, 0, 0};
  OnPaintMap(hDC, &empty);
}

// Switches to printing for one pass: OnPaintMap then draws into the given DC, scaled to rect, and
// through a DIB section instead of the back buffer. The flags must be set back before the next
// window paint.
void VMapWndTeleAtlas::DrawMapImage(HDC hdc, const RECT* rect) {
  m_bDoubleBuffer = false;
  m_bPrinting = true;
  if (hdc != nullptr && rect != nullptr) OnPaintMap(hdc, rect);
  // Set after the pass because OnPaintMap clears it. The window paint that follows reports the
  // corners again and puts the tooltips, which the print pass placed by its own layout, back over
  // the icons.
  m_bViewChanged = true;
  m_bPrinting = false;
  m_bDoubleBuffer = true;
  if (IsWindow()) Invalidate(TRUE);
}

void VMapWndTeleAtlas::OnPaintMap(HDC hdc, const RECT* printRect) {
  // A print needs the window as well, since its client area defines which part of the map is
  // printed.
  if (m_pOwner == nullptr || !IsWindow()) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  HDC target = nullptr;
  RECT rect = client;
  bool ownDc = false;
  if (!m_bPrinting) {
    target = ::GetDC(GetSafeHwnd());
    ownDc = true;
  } else {
    target = hdc;
    rect = *printRect;
  }
  if (target == nullptr) return;
  const int clientW = client.right - client.left;
  const int clientH = client.bottom - client.top;
  // A minimised or collapsed window would lead to a division by zero in the aspect ratio below,
  // and it has nothing to show.
  if (clientW <= 0 || clientH <= 0) {
    if (ownDc) ::ReleaseDC(GetSafeHwnd(), target);
    return;
  }
  if (m_pBitmap != nullptr) {
    const int printW = rect.right - rect.left;
    const int printH = rect.bottom - rect.top;
    double s = 1.0;
    if (m_bPrinting && printW > 0 && printH > 0 && (printW != clientW || printH != clientH)) {
      // Scales by the tighter direction, so the whole window content fits. A client of 800 x 600
      // printed into 1600 x 1600 gives 1.33 > 1 and s = 1600 / 800 = 2, which uses 1200 of the
      // 1600 rows.
      s = (static_cast<double>(clientW) / clientH > static_cast<double>(printW) / printH)
              ? static_cast<double>(printW) / clientW
              : static_cast<double>(printH) / clientH;
    }
    HDC memory = BeginPaintBuffer(target, rect, m_bDoubleBuffer);
    // Draw reads zoom and offsets from the bitmap object, so a print has to change them for a
    // moment. They are put back below before anything else converts with them.
    const double zoom = m_pBitmap->m_dZoom;
    const int32_t offsetX = m_pBitmap->m_nOffsetX;
    const int32_t offsetY = m_pBitmap->m_nOffsetY;
    m_pBitmap->m_dZoom *= s;
    m_pBitmap->m_nOffsetX = Base::TruncToInt32(offsetX * s + 0.5);
    m_pBitmap->m_nOffsetY = Base::TruncToInt32(offsetY * s + 0.5);
    // The buffer has its own origin, so drawing starts at 0,0; EndPaintBuffer moves the result to
    // the place of rect on the target.
    const RECT drawRect{0, 0, printW, printH};
    if (memory != nullptr) {
      m_pBitmap->Draw(memory, drawRect);
      // The objects go into the same buffer while the scaled layout is still in force, so they
      // match the printed map.
      if (m_bPrinting) m_pOwner->RefreshObjectsOnMap(memory, &drawRect, false);
    }
    EndPaintBuffer(target, rect, memory);
    m_pBitmap->m_dZoom = zoom;
    m_pBitmap->m_nOffsetX = offsetX;
    m_pBitmap->m_nOffsetY = offsetY;
    // Conversions after the paint use the window's layout, not the print's.
    m_pBitmap->m_nViewWidth = clientW;
    m_pBitmap->m_nViewHeight = clientH;
    m_pBitmap->UpdateDestRect();
    // The corners are read after the window's layout has been restored, as ClientToGeo works
    // through m_rcDest. Paints without a view change skip this part.
    if (m_bViewChanged) {
      const POINT topLeft = ClientToGeo(POINT{0, 0});
      const POINT bottomRight = ClientToGeo(POINT{clientW, clientH});
      m_pOwner->SetMapCorners(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
      PublishViewCenter();
      RefreshAfterViewChange();
    }
    m_bViewChanged = false;
  } else {
    DrawEmptyMap(target, client);
  }
  if (ownDc) ::ReleaseDC(GetSafeHwnd(), target);
}

void VMapWndTeleAtlas::DrawEmptyMap(HDC hdc, const RECT& client) {
  DrawPlaceholder(hdc, client, LoadText(kIdsEmptyMap, "No map picture is loaded."));
}

// Sets up the memory DC for one paint and remembers in members what EndPaintBuffer must undo. The
// two calls form a pair, even when this one returns null, and pairs must not be nested because
// they share those members.
HDC VMapWndTeleAtlas::BeginPaintBuffer(HDC target, const RECT& rect, bool doubleBuffer) {
  m_hSavedCursor = ::GetCursor();
  HDC memory = ::CreateCompatibleDC(target);
  if (memory == nullptr) return nullptr;
  // At least one pixel each way, as bitmaps of zero width or height cannot be created usefully.
  const int w = std::max<LONG>(rect.right - rect.left, 1);
  const int h = std::max<LONG>(rect.bottom - rect.top, 1);
  if (doubleBuffer) {
    // The buffer of the last paint is replaced, since the size may have changed. It is free to be
    // deleted because EndPaintBuffer put the DC's old bitmap back.
    if (m_pBackBuffer != nullptr) ::DeleteObject(m_pBackBuffer);
    m_pBackBuffer = ::CreateCompatibleBitmap(target, w, h);
    m_pOldBitmap = m_pBackBuffer != nullptr ? ::SelectObject(memory, m_pBackBuffer) : nullptr;
  } else {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(w) * h * 3;
    void* bits = nullptr;
    // The picture for a print is held in a 24-bit format of its own instead of the format of the
    // target device.
    m_hDibSection = ::CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_hOldObject = m_hDibSection != nullptr ? ::SelectObject(memory, m_hDibSection) : nullptr;
  }
  const RECT fill{0, 0, w, h};
  ::FillRect(memory, &fill, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  return memory;
}

// Copies the buffer to the target and takes everything down in order: the old bitmap back into the
// DC, the DC deleted, then the DIB section. GDI does not delete a bitmap that is still selected.
// The back buffer stays until the next paint or the destructor.
void VMapWndTeleAtlas::EndPaintBuffer(HDC target, const RECT& rect, HDC memory) {
  if (memory != nullptr) {
    ::BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory,
             0, 0, SRCCOPY);
    if (m_pOldBitmap != nullptr) ::SelectObject(memory, m_pOldBitmap);
    m_pOldBitmap = nullptr;
    if (m_hOldObject != nullptr) ::SelectObject(memory, m_hOldObject);
    m_hOldObject = nullptr;
    ::DeleteDC(memory);
  }
  if (m_hDibSection != nullptr) ::DeleteObject(m_hDibSection);
  m_hDibSection = nullptr;
  if (m_hSavedCursor != nullptr) ::SetCursor(m_hSavedCursor);
}

// ---------------------------------------------------------------------------
// Tooltips

void VMapWndTeleAtlas::DestroyToolTip() {
  // The tooltip is a popup owned by the map window and Windows destroys it along with its owner,
  // so the stored handle may already be dead.
  if (m_pToolTip != nullptr && ::IsWindow(m_pToolTip)) ::DestroyWindow(m_pToolTip);
  m_pToolTip = nullptr;
}

void VMapWndTeleAtlas::AddLocationToolTip(int32_t longitude, int32_t latitude, const char* text,
                                          HBITMAP icon) {
  if (!IsWindow()) return;
  // One tooltip window serves the icons of a drawing. Draw destroys it first, so it is made anew
  // with the first location after that.
  if (m_pToolTip == nullptr) {
    m_pToolTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   GetSafeHwnd(), nullptr, AfxGetInstanceHandle(), nullptr);
    if (m_pToolTip == nullptr) return;
    ::SendMessageA(m_pToolTip, TTM_ACTIVATE, TRUE, 0);
    // Half the client width is the limit for a line; setting a maximum width is also what lets a
    // tooltip break its text over several lines.
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    ::SendMessageA(m_pToolTip, TTM_SETMAXTIPWIDTH, 0, (client.right - client.left) / 2);
  }
  BITMAP info{};
  // The icon is used for its size alone. An unreadable one falls back to the default icon, and
  // without that the location gets no tooltip.
  if (icon == nullptr || ::GetObjectA(icon, sizeof info, &info) == 0) {
    icon = m_pBitmap != nullptr ? m_pBitmap->GetDefaultIcon() : nullptr;
    if (icon == nullptr || ::GetObjectA(icon, sizeof info, &info) == 0) return;
  }
  POINT p{0, 0};
  if (m_pBitmap != nullptr) p = m_pBitmap->LatLonToPixel(POINT{longitude, latitude});
  const int w = info.bmWidth;
  const int h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = 0;  // mouse messages come through RelayToolTipEvent
  tool.hwnd = GetSafeHwnd();
  tool.uId = 1;
  // The right and bottom edges add the full size to the left and top, so odd sizes lose no pixel:
  // 15 wide at x = 100 spans 93 to 108.
  tool.rect = RECT{p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h};
  tool.hinst = nullptr;
  tool.lpszText = const_cast<char*>(text != nullptr ? text : "");
  ::SendMessageA(m_pToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// The tools are registered without TTF_SUBCLASS, so the tooltip sees no mouse messages by itself.
// Each mouse handler that should show or hide it has to pass its message on here.
void VMapWndTeleAtlas::RelayToolTipEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pToolTip == nullptr) return;
  MSG msg{};
  msg.hwnd = GetSafeHwnd();
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = 0;
  msg.pt = POINT{LOWORD(lParam), HIWORD(lParam)};
  ::SendMessageA(m_pToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void VMapWndTeleAtlas::ShowHelp(UINT helpId) { VMapWnd::ShowHelp(helpId, HELP_CONTEXT); }

// ---------------------------------------------------------------------------
// Window messages

int VMapWndTeleAtlas::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (VMapWnd::OnCreate(lpCreateStruct) == -1) return -1;
  try {
    // An exception while reading the locations ends the block, so the picture is not tried either.
    LoadLocations();
    LoadMapPicture();
  } catch (...) {
    // Without a picture the empty map is shown; creation still succeeds.
    m_pBitmap.reset();
  }
  return 0;
}

// Claims the erasing as done. A paint covers the client area from its buffer, and a separate erase
// before it would flicker.
BOOL VMapWndTeleAtlas::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWndTeleAtlas::OnSize(UINT nType, int cx, int cy) {
  VMapWnd::OnSize(nType, cx, cy);
  // The bitmap reads the client size itself and recomputes its rectangle; zoom and offsets stay,
  // so the picture keeps its place relative to the view centre.
  if (m_pBitmap != nullptr) m_pBitmap->OnSize();
  m_bViewChanged = true;
}

bool VMapWndTeleAtlas::InEdgeZone(POINT point) const {
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  return client.right - point.x < kEdgeZone || client.bottom - point.y < kEdgeZone ||
         point.x - client.left < kEdgeZone || point.y - client.top < kEdgeZone;
}

void VMapWndTeleAtlas::ResetCursor() {
  // SendMessage runs OnMouseMove before it returns, and that picks the cursor from the modes.
  // Callers must clear their mode first, or the crosshair would come straight back.
  SetFocus();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  SendMessage(WM_MOUSEMOVE, 0, 0);
}

void VMapWndTeleAtlas::OnMouseMove(UINT nFlags, POINT point) {
  RelayToolTipEvent(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
  HCURSOR cursor = ::LoadCursor(nullptr, IDC_ARROW);
  if (m_pBitmap != nullptr) {
    CSingleLock lock(&s_lock, TRUE);
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The crosshair comes first, since a click in these states sets a point even inside an edge
    // zone.
    if (m_bAddLocation || (nFlags & MK_CONTROL) != 0 || m_nCalibrationStep > 0) {
      cursor = LoadModuleCursor(IDCUR_CROSSHAIR, IDC_CROSS);
    } else if (client.right - point.x < kEdgeZone) {
      cursor = LoadModuleCursor(IDCUR_ARROW_RIGHT, IDC_ARROW);
    } else if (client.bottom - point.y < kEdgeZone) {
      cursor = LoadModuleCursor(IDCUR_ARROW_DOWN, IDC_ARROW);
    } else if (point.x - client.left < kEdgeZone) {
      cursor = LoadModuleCursor(IDCUR_ARROW_LEFT, IDC_ARROW);
    } else if (point.y - client.top < kEdgeZone) {
      cursor = LoadModuleCursor(IDCUR_ARROW_UP, IDC_ARROW);
    }
  }
  ::SetCursor(cursor);
  VMapWnd::OnMouseMove(nFlags, point);
}

// Decides in a fixed order: a calibration click, then scrolling at the edges, then a new location.
// Ctrl or the add-location mode goes straight to the last one, even during a calibration.
void VMapWndTeleAtlas::OnLButtonDown(UINT nFlags, POINT point) {
  if (m_pBitmap == nullptr) return;
  RelayToolTipEvent(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
  const bool ctrl = (nFlags & MK_CONTROL) != 0;
  if (!ctrl && !m_bAddLocation && m_nCalibrationStep >= 1) {
    VCalibrationDlg dialog(this, this, point);
    const INT_PTR result = dialog.DoModal();
    // The dialog runs its own message loop, so the picture is tested again before it is used.
    if (result == IDOK && m_pBitmap != nullptr) {
      m_pBitmap->SetCalibrationPoint(m_nCalibrationStep, POINT{dialog.GetX(), dialog.GetY()},
                                     dialog.GetLatitude(), dialog.GetLongitude());
      // Moves on even if the file could not be written, because the point holds in memory.
      // Cancelling the dialog leaves the step alone, so the next click asks for the same point
      // again.
      m_nCalibrationStep += 1;
      if (m_nCalibrationStep > 2) {
        m_nCalibrationStep = 0;
        ResetCursor();
      }
      // The new point changes the mapping though the picture has not moved, so corners and icons
      // have to be worked out again.
      Repaint();
    } else if (result == VCalibrationDlg::kEndCalibration) {
      EndModes();
    }
    return;
  }
  if (!ctrl && !m_bAddLocation) {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The edges are tested in the order OnMouseMove uses for its arrows, so the bottom right
    // corner shows the right arrow and scrolls right. A click away from the edges does nothing.
    if (client.right - point.x < kEdgeZone) {
      MapScroll(1);
    } else if (client.bottom - point.y < kEdgeZone) {
      MapScroll(2);
    } else if (point.x - client.left < kEdgeZone) {
      MapScroll(3);
    } else if (point.y - client.top < kEdgeZone) {
      MapScroll(0);
    }
    return;
  }
  AddLocationAt(point);
}

void VMapWndTeleAtlas::AddLocationAt(POINT point) {
  // The position is taken before the dialog opens, so it belongs to the clicked pixel whatever
  // happens to the view meanwhile.
  const POINT position = m_pBitmap != nullptr ? m_pBitmap->PixelToLatLon(point) : POINT{0, 0};
  VGPSLocation location("", "", position.x, position.y);
  LocationDlg dialog(this, this, &location);
  if (dialog.DoModal() == IDOK) {
    m_arrLocations.Add(location);
    SaveLocations();
    Invalidate(TRUE);
  }
  // The mode ends after one click, also when the dialog was cancelled, and before ResetCursor
  // picks the cursor again.
  m_bAddLocation = false;
  ResetCursor();
}

void VMapWndTeleAtlas::OnLButtonUp(UINT nFlags, POINT point) {
  RelayToolTipEvent(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
  ::ReleaseCapture();
}

void VMapWndTeleAtlas::OnRButtonUp(UINT nFlags, POINT point) {
  // The right button is the way out of both modes; they end before the base class handles the
  // click.
  EndModes();
  VMapWnd::OnRButtonUp(nFlags, point);
}

void VMapWndTeleAtlas::OnLButtonDblClk(UINT nFlags, POINT point) {
  // Clicks near the edge are for scrolling, so a quick pair of them must not open a location lying
  // there.
  if (InEdgeZone(point)) return;
  if (m_pBitmap != nullptr) {
    const CString iconFolder = m_moduleDirectory + "bmp\\";
    for (INT_PTR i = 0; i < m_arrLocations.GetSize(); ++i) {
      const VGPSLocation& location = m_arrLocations[i];
      Base::UniqueBitmap own;
      if (!location.m_strBitmap.IsEmpty()) {
        // The icon is loaded again because its size decides the hit area. A file that does not
        // load gives way to the default icon, as it does in the drawing.
        own.Reset(static_cast<HBITMAP>(::LoadImageA(nullptr, iconFolder + location.m_strBitmap,
                                                    IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
      }
      HBITMAP icon = own ? own.Get() : m_pBitmap->GetDefaultIcon();
      BITMAP info{};
      if (icon == nullptr || ::GetObjectA(icon, sizeof info, &info) == 0) continue;
      const int w = info.bmWidth;
      const int h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
      const POINT p = m_pBitmap->LatLonToPixel(POINT{location.m_nX, location.m_nY});
      // PtInRect leaves out the right and bottom edges: a 16 pixel icon centred on x = 100 is hit
      // from 92 to 107.
      const RECT hit{p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2};
      if (!::PtInRect(&hit, point)) continue;
      // The dialog works on a copy, so cancelling keeps the entry as it was.
      VGPSLocation edited = location;
      LocationDlg dialog(this, this, &edited);
      if (dialog.DoModal() == IDOK) {
        m_arrLocations[i] = edited;
        SaveLocations();
        Invalidate(TRUE);
      }
      SetFocus();
      // One double click edits one location; where icons overlap, the first in the list wins.
      break;
    }
  }
  VMapWnd::OnLButtonDblClk(nFlags, point);
}
