// The fake MapPoint control, its map, locations and toolbars.
#include "fake_map_point.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "maps/mappoint/MappointCtrl.h"

namespace MapPointTesting {

namespace {

// Answers a map control's dispatch calls out of one World record, so a test can set the map's
// state, run code against it and read back what changed. Calls arrive at the control or at a
// helper object, pass the failure switches, and are then chosen by dispatch id. The control hands
// out the Map and the Toolbars; the Map makes Locations, and Toolbars makes Toolbar objects. They
// share the World through a plain pointer, so the World must outlive every object handed out.
// Calls that change the World also append a text entry to its log.
constexpr double kPi = 3.14159265358979323846;
// Distances come out in the unit of this radius: from pole to pole it is kPi * 6371, about
// 20015.1.
constexpr double kRadius = 6371.0;

// {3C6B1E70-9A0D-4F51-8C2E-6A1D7E9B0F31}: how the fake knows its own locations.
constexpr IID kFakeLocationIid = {0x3c6b1e70, 0x9a0d, 0x4f51, {0x8c, 0x2e, 0x6a, 0x1d, 0x7e, 0x9b, 0x0f, 0x31}};
// Differs from the location id in the last byte, which is enough for IsEqualIID to tell them
// apart. The control passes it to its base class.
constexpr IID kDispatchIid = {0x3c6b1e70, 0x9a0d, 0x4f51, {0x8c, 0x2e, 0x6a, 0x1d, 0x7e, 0x9b, 0x0f, 0x32}};
constexpr IID kEventsIid = {0x3c6b1e70, 0x9a0d, 0x4f51, {0x8c, 0x2e, 0x6a, 0x1d, 0x7e, 0x9b, 0x0f, 0x33}};

// Fails as an automation server does: DISP_E_EXCEPTION as the result, with the details in
// EXCEPINFO. A caller that passes no EXCEPINFO gets just the code.
HRESULT Raise(EXCEPINFO* info) {
  if (info != nullptr) {
    *info = {};
    info->scode = E_FAIL;
    // A newly allocated BSTR; whoever receives the EXCEPINFO has to free it.
    info->bstrDescription = SysAllocString(L"the fake refuses");
  }
  return DISP_E_EXCEPTION;
}

// Accepts whatever VariantChangeType can turn into a double, so a VT_I4 of 8 arrives as 8.0. On a
// missing or unconvertible argument it returns false and leaves *value as it was.
bool ArgNumber(DISPPARAMS* params, UINT i, double* value) {
  VARIANT* arg = Fake::ArgAt(params, i);
  if (arg == nullptr) return false;
  VARIANT converted;
  VariantInit(&converted);
  if (FAILED(VariantChangeType(&converted, arg, 0, VT_R8))) return false;
  *value = converted.dblVal;
  return true;
}

// A property put carries its new value as one named argument, DISPID_PROPERTYPUT, and named
// arguments come first in rgvarg, hence index 0. The pointer leads into the caller's array; the
// type is left for the caller to check.
VARIANT* PutValue(DISPPARAMS* params) {
  if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return nullptr;
  return &params->rgvarg[0];
}

// The common part of the map's helper objects.
class Object : public IDispatch {
 public:
  explicit Object(World* world) : m_world(world) {}
  // Release deletes through an Object pointer, so the destructor has to be virtual.
  virtual ~Object() = default;
  // For the private location id the stored pointer is an Object*, not an IDispatch*;
  // Location::From has to cast it back through exactly that type.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) *ppv = static_cast<IDispatch*>(this);
    else if (IsEqualIID(riid, kFakeLocationIid) && IsLocation()) *ppv = this;
    if (*ppv == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  // The count is copied first because m_refs is gone once the object has deleted itself.
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }
  // Zero says there is no type information, which matches the refusal in GetTypeInfo.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Looks up a single name, ignoring case. An object that leaves m_names empty, such as Map or
  // Location, knows no names and can be reached by dispatch id alone.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    for (const auto& [name, id] : m_names) {
      if (_wcsicmp(name.c_str(), names[0]) == 0) {
        ids[0] = id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* info, UINT*) override {
    // Checked before OnInvoke, so a call made to fail neither changes the World nor writes to the
    // log. The set holds bare ids and is shared by all objects.
    if (m_world->failAll || m_world->failing.count(dispid) != 0) return Raise(info);
    return OnInvoke(dispid, flags, params, result, info);
  }

 protected:
  virtual bool IsLocation() const { return false; }
  // Runs after the failure check. Reads write through result without testing it, so a caller
  // reading a property must supply a VARIANT.
  virtual HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* info) = 0;
  World* m_world;
  // Filled by the constructors of the classes whose members are looked up by name.
  std::vector<std::pair<std::wstring, DISPID>> m_names;

 private:
  // Starts at 1 for the creator, so an object stored into a VARIANT straight from new needs no
  // AddRef.
  ULONG m_refs = 1;
};

// A position whose coordinates are fixed when it is made. Reading it leaves the World alone; going
// to it moves the World's centre.
class Location : public Object {
 public:
  Location(World* world, double latitude, double longitude, double altitude)
      : Object(world), latitude(latitude), longitude(longitude), altitude(altitude) {}
  // Finds the fake's own object behind a VARIANT, given directly or by reference. Any other object
  // fails the private id and gives nullptr. The result is borrowed: it lives as long as the
  // caller's VARIANT holds it.
  static Location* From(VARIANT* v) {
    if (v == nullptr) return nullptr;
    IDispatch* d = v->vt == VT_DISPATCH ? v->pdispVal
                   : v->vt == (VT_BYREF | VT_DISPATCH) && v->ppdispVal ? *v->ppdispVal
                                                                        : nullptr;
    void* self = nullptr;
    if (d == nullptr || FAILED(d->QueryInterface(kFakeLocationIid, &self))) return nullptr;
    auto* location = static_cast<Location*>(static_cast<Object*>(self));
    // Gives back the reference QueryInterface took; without this each lookup would leak one.
    location->Release();
    return location;
  }
  double latitude, longitude, altitude;

 protected:
  bool IsLocation() const override { return true; }
  HRESULT OnInvoke(DISPID dispid, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*) override {
    switch (dispid) {
      case 0x6000903: *result = Fake::R8(latitude); return S_OK;
      case 0x6000904: *result = Fake::R8(longitude); return S_OK;
      case 0x6020018:
        m_world->centerLatitude = latitude;
        m_world->centerLongitude = longitude;
        // Locations made from a pixel or from the centre carry altitude 0, so going to one
        // recentres the map and keeps the zoom.
        if (altitude > 0) m_world->altitude = altitude;
        m_world->saved = false;
        m_world->log.push_back("GoTo");
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }
};

// The object's first reference moves into the VARIANT, and the receiver releases it.
VARIANT NewLocation(World* world, double latitude, double longitude, double altitude) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = new Location(world, latitude, longitude, altitude);
  return v;
}

// Keeps just an index; the visible flag lives in the World, so two Toolbar objects for the same
// index agree. The index counts from 0, while the log and Item count from 1.
class Toolbar : public Object {
 public:
  Toolbar(World* world, size_t index) : Object(world), m_index(index) {
    m_names = {{L"Visible", kVisibleId}};
  }

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info) override {
    if (dispid != kVisibleId) return DISP_E_MEMBERNOTFOUND;
    if (m_world->failingNames.count(L"Visible")) return Raise(info);
    if (flags & DISPATCH_PROPERTYPUT) {
      VARIANT* value = PutValue(params);
      // No conversion here: a caller that puts a number instead of a VT_BOOL is refused.
      if (value == nullptr || value->vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
      m_world->toolbars[m_index] = value->boolVal != VARIANT_FALSE;
      m_world->log.push_back("Toolbar " + std::to_string(m_index + 1) + " " + (value->boolVal ? "1" : "0"));
      return S_OK;
    }
    *result = Fake::Bool(m_world->toolbars[m_index]);
    return S_OK;
  }

 private:
  size_t m_index;
};

class Toolbars : public Object {
 public:
  explicit Toolbars(World* world) : Object(world) { m_names = {{L"Count", kCountId}, {L"Item", kItemId}}; }

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*) override {
    if (dispid == kCountId) {
      *result = Fake::I4(static_cast<long>(m_world->toolbars.size()));
      return S_OK;
    }
    if (dispid != kItemId) return DISP_E_MEMBERNOTFOUND;
    double index = 0;
    // Items count from 1. With five toolbars 1 to 5 pass, and 0 or 6 gives DISP_E_BADINDEX.
    if (!ArgNumber(params, 0, &index) || index < 1 || index > m_world->toolbars.size())
      return DISP_E_BADINDEX;
    result->vt = VT_DISPATCH;
    result->pdispVal = new Toolbar(m_world, static_cast<size_t>(index) - 1);
    return S_OK;
  }
};

// Holds no state of its own; every answer is read from or written to the World at the time of the
// call.
class Map : public Object {
 public:
  explicit Map(World* world) : Object(world) {}

 protected:
  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*) override {
    World& w = *m_world;
    double a = 0, b = 0, c = 0;
    switch (dispid) {
      case 0x6000201:  // saved
        if (flags & DISPATCH_PROPERTYPUT) {
          VARIANT* value = PutValue(params);
          if (value == nullptr || value->vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
          w.saved = value->boolVal != VARIANT_FALSE;
          w.log.push_back(std::string("Saved ") + (w.saved ? "1" : "0"));
          return S_OK;
        }
        *result = Fake::Bool(w.saved);
        return S_OK;
      case 0x6000212:  // altitude
        if (flags & DISPATCH_PROPERTYPUT) {
          VARIANT* value = PutValue(params);
          VARIANT converted;
          VariantInit(&converted);
          if (value == nullptr || FAILED(VariantChangeType(&converted, value, 0, VT_R8))) return DISP_E_TYPEMISMATCH;
          w.altitude = converted.dblVal;
          // Setting the altitude counts as a view change. A caller that wants to keep the saved
          // flag has to write it back afterwards.
          w.saved = false;
          char text[32];
          // %g drops trailing zeros, so 16.0 is logged as "Altitude 16" and 250.5 as "Altitude
          // 250.5".
          snprintf(text, sizeof text, "Altitude %g", w.altitude);
          w.log.push_back(text);
          return S_OK;
        }
        *result = Fake::R8(w.altitude);
        return S_OK;
      case 0x6020222:  // location of a position
        if (!ArgNumber(params, 0, &a) || !ArgNumber(params, 1, &b) || !ArgNumber(params, 2, &c))
          return DISP_E_TYPEMISMATCH;
        *result = NewLocation(m_world, a, b, c);
        return S_OK;
      case 0x602020f:  // pixel x
      case 0x602021a: {
        Location* location = Location::From(Fake::ArgAt(params, 0));
        if (location == nullptr) return DISP_E_TYPEMISMATCH;
        long x = 0, y = 0;
        w.ToPixel(location->latitude, location->longitude, &x, &y);
        *result = Fake::I4(dispid == 0x602020f ? x : y);
        return S_OK;
      }
      case 0x602020e: {  // location of a pixel
        if (!ArgNumber(params, 0, &a) || !ArgNumber(params, 1, &b)) return DISP_E_TYPEMISMATCH;
        double latitude = 0, longitude = 0;
        w.FromPixel(static_cast<long>(a), static_cast<long>(b), &latitude, &longitude);
        *result = NewLocation(m_world, latitude, longitude, 0);
        return S_OK;
      }
      case 0x602021b: {  // scroll
        if (!ArgNumber(params, 0, &a) || !ArgNumber(params, 1, &b)) return DISP_E_TYPEMISMATCH;
        // One scroll moves the centre by 50 pixels: at altitude 10 a pixel is 0.001 degrees, so
        // the step is 0.05 degrees.
        const double step = w.DegreesPerPixel() * 50;
        const int direction = static_cast<int>(a);
        // Directions lie as on a numeric keypad. Any other number leaves the centre in place, yet
        // still clears the saved flag and is logged.
        if (direction == 8) w.centerLatitude += step;
        if (direction == 2) w.centerLatitude -= step;
        if (direction == 6) w.centerLongitude += step;
        if (direction == 4) w.centerLongitude -= step;
        w.saved = false;
        w.log.push_back("Scroll " + std::to_string(direction) + " " + std::to_string(static_cast<int>(b)));
        return S_OK;
      }
      case 0x602021e:
      case 0x602021f:
        // Degrees per pixel follow the altitude, so going from 100 to 50 shows half the span in
        // the same window.
        w.altitude = dispid == 0x602021e ? w.altitude / 2 : w.altitude * 2;
        w.saved = false;
        w.log.push_back(dispid == 0x602021e ? "ZoomIn" : "ZoomOut");
        return S_OK;
      case 0x602021d: {  // covering location
        VARIANT* arg = Fake::ArgAt(params, 0);
        if (arg == nullptr || arg->vt != (VT_ARRAY | VT_DISPATCH)) return DISP_E_TYPEMISMATCH;
        // The upper bound starts below the lower one, so if the bounds cannot be read the array
        // counts as empty.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(arg->parray, 1, &lower);
        SafeArrayGetUBound(arg->parray, 1, &upper);
        // The limits start inside out, so the first location replaces all four.
        double south = 90, north = -90, west = 180, east = -180;
        for (LONG i = lower; i <= upper; ++i) {
          VARIANT element;
          element.vt = VT_DISPATCH;
          if (FAILED(SafeArrayGetElement(arg->parray, &i, &element.pdispVal))) return DISP_E_BADINDEX;
          Location* location = Location::From(&element);
          if (location != nullptr) {
            south = std::min(south, location->latitude);
            north = std::max(north, location->latitude);
            west = std::min(west, location->longitude);
            east = std::max(east, location->longitude);
          }
          // SafeArrayGetElement added a reference when it copied the pointer out; this gives it
          // back.
          if (element.pdispVal) element.pdispVal->Release();
        }
        if (upper < lower) return DISP_E_BADINDEX;
        // The altitude at which the wider span fits, plus a quarter. Spans of 0.3 by 0.4 degrees
        // on 300 by 400 pixels give 0.001 degrees per pixel, times 10000 times 1.25, so 12.5. A
        // single position spans 0 and is raised to 1, since going to a location ignores altitude
        // 0.
        const double fit = std::max((north - south) / w.height, (east - west) / w.width) * 10000.0 * 1.25;
        *result = NewLocation(m_world, (south + north) / 2, (west + east) / 2, std::max(fit, 1.0));
        return S_OK;
      }
      case 0x6020202: {  // copy to the clipboard
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and a bitmap
        // compatible with it would lose the colour.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w.width, w.height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HBRUSH brush = CreateSolidBrush(w.mapColor);
        RECT all{0, 0, w.width, w.height};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
        // The bitmap has to leave the DC before the DC is deleted and the clipboard takes the
        // bitmap.
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (!OpenClipboard(nullptr)) {
          // Still ours while the clipboard has not taken it. After SetClipboardData the system
          // owns the bitmap and it must not be deleted here.
          DeleteObject(bitmap);
          return E_FAIL;
        }
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, bitmap);
        CloseClipboard();
        w.log.push_back("CopyMap");
        return S_OK;
      }
      case 0x6020203: {  // distance
        Location* first = Location::From(Fake::ArgAt(params, 0));
        Location* second = Location::From(Fake::ArgAt(params, 1));
        if (first == nullptr || second == nullptr) return DISP_E_TYPEMISMATCH;
        *result = Fake::R8(World::Distance(first->latitude, first->longitude, second->latitude, second->longitude));
        return S_OK;
      }
      case 0x6000016:
        *result = NewLocation(m_world, w.centerLatitude, w.centerLongitude, 0);
        return S_OK;
      case 0x6000114: *result = Fake::I4(w.width); return S_OK;
      case 0x6000112: *result = Fake::I4(w.height); return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }
};

}  // namespace

// Latitude grows northwards and y downwards, hence the minus. With the centre at 11 E and altitude
// 10, longitude 10.9505 gives 200 - 49.5 = 150.5, so pixel 150.
void World::ToPixel(double latitude, double longitude, long* x, long* y) const {
  // floor, not a cast: -0.5 becomes -1 and falls off the map, where a cast would make it pixel 0.
  const double px = std::floor(width / 2.0 + (longitude - centerLongitude) / DegreesPerPixel());
  const double py = std::floor(height / 2.0 - (latitude - centerLatitude) / DegreesPerPixel());
  // Tested while still double, so a position far away cannot overflow the cast to long. The right
  // and bottom edges are already outside.
  if (px < 0 || px >= width || py < 0 || py >= height) {
    *x = *y = -1;
    return;
  }
  *x = static_cast<long>(px);
  *y = static_cast<long>(py);
}

// The inverse of ToPixel for a pixel's upper left corner, without a range check. Pixel (0, 0) is
// the north-west corner, and (width, height) the south-east one.
void World::FromPixel(long x, long y, double* latitude, double* longitude) const {
  *longitude = centerLongitude + (x - width / 2.0) * DegreesPerPixel();
  *latitude = centerLatitude - (y - height / 2.0) * DegreesPerPixel();
}

// Takes the angle from its sine and cosine through atan2, which stays accurate for very close and
// for opposite points, where acos alone loses digits.
double World::Distance(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kPi / 180, p2 = lat2 * kPi / 180, dl = (lon2 - lon1) * kPi / 180;
  const double y = std::hypot(std::cos(p2) * std::sin(dl),
                              std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  const double x = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
  return kRadius * std::atan2(y, x);
}

// Compares whole entries, so "Scroll 8" does not count "Scroll 8 0".
size_t World::Count(const std::string& entry) const {
  return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
}

FakeMapPointControl::FakeMapPointControl(World* world)
    : FakeActiveX(MapPoint::kControlClsid, kDispatchIid, kEventsIid), m_world(world) {
  names = {{L"PaneState", kPaneStateId}};
}

// Drops the control's own reference; a map object still held by a client lives on.
FakeMapPointControl::~FakeMapPointControl() {
  if (m_map != nullptr) m_map->Release();
}

STDMETHODIMP FakeMapPointControl::DoVerb(LONG iVerb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                                         LPCRECT rect) {
  const HRESULT hr = FakeActiveX::DoVerb(iVerb, msg, site, index, parent, rect);
  // The base class has to make the window first. The test for mapArea keeps a repeated verb from
  // creating a second child.
  if (SUCCEEDED(hr) && window != nullptr && mapArea == nullptr)
    mapArea = CreateWindowExA(0, "STATIC", "Map Control", WS_CHILD | WS_VISIBLE, 0, kToolbarStrip,
                              m_world->width, m_world->height, window, nullptr, nullptr, nullptr);
  return hr;
}

HRESULT FakeMapPointControl::OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* info, UINT*) {
  World& w = *m_world;
  // The control does not derive from Object, so it repeats the failure check of Object::Invoke.
  if (w.failAll || w.failing.count(dispid) != 0) return Raise(info);
  VARIANT* value = (flags & DISPATCH_PROPERTYPUT) ? PutValue(params) : nullptr;
  // Fails for a read as well, because value is set just for a property put; *out then keeps its
  // value.
  auto asLong = [&](long* out) {
    VARIANT converted;
    VariantInit(&converted);
    if (value == nullptr || FAILED(VariantChangeType(&converted, value, 0, VT_I4))) return false;
    *out = converted.lVal;
    return true;
  };
  switch (dispid) {
    case 1:
      if (!w.mapOpen) return S_OK;  // VT_EMPTY: no map
      // Made on the first request and kept. The control holds one reference and each caller gets
      // another.
      if (m_map == nullptr) m_map = new Map(m_world);
      result->vt = VT_DISPATCH;
      result->pdispVal = m_map;
      m_map->AddRef();
      return S_OK;
    case 2: *result = Fake::Str(w.fileName.c_str()); return S_OK;
    case 3: {
      long units = 0;
      if (flags & DISPATCH_PROPERTYPUT) {
        if (!asLong(&units)) return DISP_E_TYPEMISMATCH;
        w.units = units;
        w.log.push_back("Units " + std::to_string(units));
        return S_OK;
      }
      *result = Fake::I4(w.units);
      return S_OK;
    }
    case 6: *result = Fake::Str(L"Fake 17.0"); return S_OK;
    case 9:
      result->vt = VT_DISPATCH;
      result->pdispVal = new Toolbars(m_world);
      return S_OK;
    case 12: {
      VARIANT* file = Fake::ArgAt(params, 0);
      if (file == nullptr || file->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      const std::wstring name = file->bstrVal ? file->bstrVal : L"";
      std::string narrow(name.begin(), name.end());
      // Logged before the outcome is decided, so a refused attempt shows in the log too.
      w.log.push_back("OpenMap " + narrow);
      // An empty name or one containing "missing" is refused, and the map that was open before
      // stays as it was.
      if (name.empty() || name.find(L"missing") != std::wstring::npos) return Raise(info);
      w.mapOpen = true;
      w.fileName = name;
      w.saved = true;
      return S_OK;
    }
    case 13: w.log.push_back("13"); return S_OK;
    case 15: w.log.push_back("15"); return S_OK;
    case -504:
      // Supports writing alone: a read has no value and ends in DISP_E_TYPEMISMATCH.
      if (!asLong(&w.borderStyle)) return DISP_E_TYPEMISMATCH;
      w.log.push_back("Border " + std::to_string(w.borderStyle));
      return S_OK;
    case kPaneStateId: {
      long state = 0;
      if (flags & DISPATCH_PROPERTYPUT) {
        if (!asLong(&state)) return DISP_E_TYPEMISMATCH;
        w.paneState = state;
        w.log.push_back("PaneState " + std::to_string(state));
        return S_OK;
      }
      *result = Fake::I4(w.paneState);
      return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace MapPointTesting
