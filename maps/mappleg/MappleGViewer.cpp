// VMappleGViewer: owned strings over the viewer interface, and the loader of
// the adapter library.
#include "maps/mappleg/MappleGViewer.h"

#include <algorithm>
#include <new>

#include "platform/OleTypes.h"
#include "platform/bridge/AdapterLibrary.h"

namespace {

// A BSTR handed out by the viewer, taken over and freed.
std::wstring TakeText(BSTR text) {
  // The Bstr owns the text from here, so it is freed after the return value has been built. The
  // copy goes by the stored length, not the terminator, so a NUL inside the text does not cut it;
  // a null BSTR gives an empty string.
  Base::Bstr owned;
  owned.Attach(text);
  return owned.IsNull() ? std::wstring() : std::wstring(owned.Get(), owned.Length());
}

}  // namespace

VMappleGViewer::VMappleGViewer(IMappleGViewer* viewer, std::function<void()> release) noexcept
    : m_pViewer(viewer), m_release(std::move(release)) {}

// The viewer was made by the adapter library, so it is not deleted here: m_release ends it. An
// empty m_release is allowed and leaves the viewer alone.
VMappleGViewer::~VMappleGViewer() {
  m_pViewer = nullptr;
  if (m_release) m_release();
}

HWND VMappleGViewer::Create(DWORD style, const RECT& rect, HWND parent, INavrelCallback* callback) {
  return m_pViewer != nullptr ? m_pViewer->Create(style, &rect, parent, callback) : nullptr;
}

void VMappleGViewer::MapScroll(int32_t direction) {
  if (m_pViewer != nullptr) m_pViewer->MapScroll(direction);
}

void VMappleGViewer::ZoomIn() {
  if (m_pViewer != nullptr) m_pViewer->ZoomIn();
}

void VMappleGViewer::ZoomOut() {
  if (m_pViewer != nullptr) m_pViewer->ZoomOut();
}

int32_t VMappleGViewer::GetZoomLevel() {
  return m_pViewer != nullptr ? m_pViewer->GetZoomLevel() : 0;
}

void VMappleGViewer::SetZoomLevel(int32_t level) {
  if (m_pViewer != nullptr) m_pViewer->SetZoomLevel(level);
}

// The outputs are zeroed before the call, so a caller gets 0, 0 both without a viewer and from a
// viewer that writes nothing.
void VMappleGViewer::GetCenter(int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  if (m_pViewer != nullptr) m_pViewer->GetCenter(&x, &y);
}

void VMappleGViewer::SetCenter(int32_t x, int32_t y) {
  if (m_pViewer != nullptr) m_pViewer->SetCenter(x, y);
}

// False covers two cases, no viewer and a viewer that answers false; a caller cannot tell them
// apart.
bool VMappleGViewer::MoveMap(int32_t x, int32_t y) {
  return m_pViewer != nullptr && m_pViewer->MoveMap(x, y);
}

void VMappleGViewer::GetRectLatLon(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  left = top = right = bottom = 0;
  if (m_pViewer != nullptr) m_pViewer->GetRectLatLon(&left, &top, &right, &bottom);
}

// Unlike GetCenter, x and y are input as well as output, so they are not zeroed; without a viewer
// they come back unchanged.
void VMappleGViewer::ConvertCoordToMappleG(int32_t& x, int32_t& y) {
  if (m_pViewer != nullptr) m_pViewer->ConvertCoordToMappleG(&x, &y);
}

double VMappleGViewer::GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return m_pViewer != nullptr ? m_pViewer->GetDistance(x1, y1, x2, y2) : 0.0;
}

std::wstring VMappleGViewer::GetStyles(std::vector<std::wstring>& names) {
  names.clear();
  if (m_pViewer == nullptr) return std::wstring();
  // Only the upper end is capped: a count of 5000 reads 4096 names, while a negative count passes
  // through and the loop below makes no turn.
  const int32_t count = std::min(m_pViewer->GetStyleCount(), kMaxStyles);
  for (int32_t i = 0; i < count; ++i) names.push_back(TakeText(m_pViewer->GetStyleName(i)));
  return TakeText(m_pViewer->GetStylesResult());
}

std::wstring VMappleGViewer::GetCurrentStyle() {
  return m_pViewer != nullptr ? TakeText(m_pViewer->GetCurrentStyle()) : std::wstring();
}

void VMappleGViewer::SetMapStyle(const std::wstring& name) {
  if (m_pViewer != nullptr) m_pViewer->SetMapStyle(name.c_str());
}

CString VMappleGViewer::GetVendor() {
  if (m_pViewer == nullptr) return CString();
  // The temporary wstring lives until the end of the full expression, long enough for CString to
  // copy from its c_str().
  return CString(TakeText(m_pViewer->GetVendor()).c_str());
}

CString VMappleGViewer::GetVersion() {
  if (m_pViewer == nullptr) return CString();
  return CString(TakeText(m_pViewer->GetVersion()).c_str());
}

std::unique_ptr<VMappleGViewer> LoadMappleGViewer(const CString& moduleDirectory) {
  // Shared, because std::function needs a copyable callable: each copy of the release lambda holds
  // the library loaded. On the early returns below this is the last reference, and the library
  // object goes with it.
  auto library = std::make_shared<Base::VAdapterLibrary>();
  if (FAILED(library->Load(kMappleGAdapterName, moduleDirectory))) return nullptr;
  void* object = library->Create(kMappleGViewerType, kMappleGViewerVersion);
  if (object == nullptr) return nullptr;
  // The adapter's code ends the viewer; the library goes only after that,
  // with the last copy of this release.
  auto release = [library, object] { library->Destroy(kMappleGViewerType, object); };
  auto owner = std::unique_ptr<VMappleGViewer>(
      new (std::nothrow) VMappleGViewer(static_cast<IMappleGViewer*>(object), release));
  // When the allocation fails no VMappleGViewer exists to run the release, so the adapter's object
  // is ended here. The local release is still whole, as the constructor was to get a copy.
  if (owner == nullptr) release();
  return owner;
}
