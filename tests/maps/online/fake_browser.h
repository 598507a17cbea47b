// Stand-ins for the embedded browser and the map page, for the online map's
// tests and benchmark: FakeMapScript (the page's script object: the 18
// protocol functions over a small linear map model, every call logged, any
// answer replaceable), FakeHtmlDocument (a document whose script object is
// that script), FakeBrowserEngine (a plain child window in place of the
// browser, recording navigations; tests complete loads and raise the
// page's navigations through it) and FakeBrowserScope, which makes views
// use fake engines while it lives.
#pragma once

#include <windows.h>
#include <mshtml.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/OleTypes.h"
#include "platform/ole/BrowserEngine.h"

namespace FakeBrowser {

inline std::string Narrow(const wchar_t* text) {
  if (text == nullptr) return std::string();
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n - 1) : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// ---------------------------------------------------------------------------
// The page's script object.
class FakeMapScript : public IDispatch {
 public:
  struct Call {
    std::string name;
    std::vector<double> args;
  };
  // A programmed answer: a failure HRESULT, or a value.
  struct Answer {
    HRESULT hr = S_OK;
    Base::Variant value;
  };

  static constexpr const char* kNames[] = {
      "SetCenter",    "GetCenterLng",  "GetCenterLat",   "SetZoomLevel",  "GetZoomLevel",
      "ZoomIn",       "ZoomOut",       "Pan",            "Resize",        "GetLeftBound",
      "GetTopBound",  "GetRightBound", "GetBottomBound", "FitTrack",      "SetMapTypeId",
      "GetMapTypeId", "GetVendor",     "GetVersion"};

  // --- The map model: degrees per pixel 360 / (256 * 2^zoom) both ways ---
  double lng = 8.0;
  double lat = 50.0;
  int zoom = 10;
  int width = 625;   // the view in pixels
  int height = 479;
  int mapTypeId = 1;
  std::vector<Call> calls;
  std::map<std::string, Answer> answers;
  // Called after every function that changes the view.
  std::function<void()> onViewChange;
  ULONG refs = 1;

  double DegreesPerPixel() const { return 360.0 / (256.0 * static_cast<double>(1 << zoom)); }
  double Left() const { return lng - width / 2.0 * DegreesPerPixel(); }
  double Right() const { return lng + width / 2.0 * DegreesPerPixel(); }
  double Top() const { return lat + height / 2.0 * DegreesPerPixel(); }
  double Bottom() const { return lat - height / 2.0 * DegreesPerPixel(); }

  void Program(const std::string& name, Base::Variant value) { answers[name] = {S_OK, std::move(value)}; }
  void Fail(const std::string& name, HRESULT hr) { answers[name] = {hr, Base::Variant()}; }
  // The calls of one function, in order.
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.name);
    return out;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override {
    lastLocale = locale;
    if (names == nullptr || ids == nullptr || count != 1) return E_INVALIDARG;
    const std::string name = Narrow(names[0]);
    for (DISPID i = 0; i < static_cast<DISPID>(sizeof kNames / sizeof kNames[0]); ++i) {
      if (name == kNames[i] && !(missing.count(name) != 0)) {
        ids[0] = i + 1;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    if (id < 1 || id > static_cast<DISPID>(sizeof kNames / sizeof kNames[0])) return DISP_E_MEMBERNOTFOUND;
    if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    Call call{kNames[id - 1], {}};
    // Automation hands the arguments last first.
    for (UINT i = params != nullptr ? params->cArgs : 0; i > 0; --i) {
      const VARIANTARG& a = params->rgvarg[i - 1];
      call.args.push_back(a.vt == VT_R8 ? a.dblVal : -999999.0);
    }
    calls.push_back(call);
    auto programmed = answers.find(call.name);
    if (programmed != answers.end()) {
      if (FAILED(programmed->second.hr)) return programmed->second.hr;
      // An answer of a type that cannot be copied goes out as it is.
      if (result != nullptr && FAILED(VariantCopy(result, programmed->second.value.Get())))
        *result = *programmed->second.value.Get();
      return S_OK;
    }
    Run(call, result);
    return S_OK;
  }

  // Names answered as unknown (the page lacks the function).
  std::map<std::string, bool> missing;
  LCID lastLocale = 0xFFFFFFFF;

 private:
  static void SetDouble(VARIANT* v, double d) {
    if (v == nullptr) return;
    v->vt = VT_R8;
    v->dblVal = d;
  }
  static void SetInt(VARIANT* v, int32_t i) {
    if (v == nullptr) return;
    v->vt = VT_I4;
    v->lVal = i;
  }
  static void SetText(VARIANT* v, const wchar_t* text) {
    if (v == nullptr) return;
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(text);
  }
  void Changed() {
    if (onViewChange) onViewChange();
  }
  void Run(const Call& c, VARIANT* result) {
    const auto arg = [&c](size_t i) { return i < c.args.size() ? c.args[i] : 0.0; };
    if (c.name == "SetCenter") {
      lng = arg(0);
      lat = arg(1);
      Changed();
    } else if (c.name == "GetCenterLng") {
      SetDouble(result, lng);
    } else if (c.name == "GetCenterLat") {
      SetDouble(result, lat);
    } else if (c.name == "SetZoomLevel") {
      zoom = arg(1) == 0.0 ? 13 : (arg(0) < 0 ? 0 : static_cast<int>(arg(0)));
      Changed();
    } else if (c.name == "GetZoomLevel") {
      SetInt(result, zoom);
    } else if (c.name == "ZoomIn") {
      ++zoom;
      Changed();
    } else if (c.name == "ZoomOut") {
      --zoom;
      Changed();
    } else if (c.name == "Pan") {
      lng += arg(0) * DegreesPerPixel();
      lat -= arg(1) * DegreesPerPixel();
      Changed();
    } else if (c.name == "Resize") {
      Changed();
    } else if (c.name == "GetLeftBound") {
      SetDouble(result, Left());
    } else if (c.name == "GetTopBound") {
      SetDouble(result, Top());
    } else if (c.name == "GetRightBound") {
      SetDouble(result, Right());
    } else if (c.name == "GetBottomBound") {
      SetDouble(result, Bottom());
    } else if (c.name == "FitTrack") {
      lat = (arg(0) + arg(2)) / 2.0;
      lng = (arg(1) + arg(3)) / 2.0;
      Changed();
    } else if (c.name == "SetMapTypeId") {
      mapTypeId = static_cast<int>(arg(0));
    } else if (c.name == "GetMapTypeId") {
      SetInt(result, mapTypeId);
    } else if (c.name == "GetVendor") {
      SetText(result, L"Fake tiles");
    } else if (c.name == "GetVersion") {
      SetText(result, L"1.2");
    }
  }
};

// ---------------------------------------------------------------------------
// The document. Only its IHTMLDocument part is real: the page scripting
// reads nothing but the script object, which sits in the same slot of
// IHTMLDocument2, so the fake answers for both interfaces with it.
class FakeHtmlDocument : public IHTMLDocument {
 public:
  explicit FakeHtmlDocument(IDispatch* script) : m_script(script) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IHTMLDocument) || (IsEqualIID(iid, IID_IHTMLDocument2) && asDocument2)) {
      *ppv = static_cast<IHTMLDocument*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP get_Script(IDispatch** script) override {
    if (script == nullptr) return E_POINTER;
    *script = m_script;
    if (m_script == nullptr) return E_FAIL;
    m_script->AddRef();
    return S_OK;
  }

  ULONG refs = 1;
  // False: the object is no HTML document (QueryInterface refuses).
  bool asDocument2 = true;

 private:
  IDispatch* m_script;
};

// ---------------------------------------------------------------------------
// A picture source for printing: fills the target with one colour.
class FakeViewObject : public IViewObject2 {
 public:
  explicit FakeViewObject(COLORREF c) : colour(c) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IViewObject) &&
        !IsEqualIID(iid, IID_IViewObject2))
      return E_NOINTERFACE;
    *ppv = static_cast<IViewObject2*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (aspect != DVASPECT_CONTENT || bounds == nullptr) return DV_E_DVASPECT;
    drawnInto = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(hdc, &drawnInto, brush);
    ::DeleteObject(brush);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }

  COLORREF colour;
  RECT drawnInto{0, 0, 0, 0};
  ULONG refs = 1;
};

// ---------------------------------------------------------------------------
class FakeBrowserEngine;

// What the fake engines share with the test that installed them.
struct Registry {
  // Every engine made, in order; entries stay (with destroyed set) after Destroy.
  std::vector<FakeBrowserEngine*> engines;
  bool failCreation = false;
  // The document each engine shows after a completed load.
  FakeHtmlDocument* document = nullptr;
  // Complete every navigation at once (as a page that loads immediately).
  bool loadAtOnce = false;
  FakeViewObject* viewObject = nullptr;

  static Registry*& Current() {
    static Registry* current = nullptr;
    return current;
  }
};

class FakeBrowserEngine : public IBrowserEngine {
 public:
  FakeBrowserEngine() { if (Registry::Current()) Registry::Current()->engines.push_back(this); }
  ~FakeBrowserEngine() override {
    if (Registry* r = Registry::Current()) {
      for (auto& e : r->engines)
        if (e == this) e = nullptr;
    }
    if (m_window != nullptr) ::DestroyWindow(m_window);
  }

  HRESULT Create(HWND parent, const RECT& rect, IBrowserEngineEvents* sink) override {
    if (Registry::Current() && Registry::Current()->failCreation) return E_FAIL;
    m_window = ::CreateWindowExA(0, "STATIC", "fake browser", WS_CHILD | WS_VISIBLE, rect.left,
                                 rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                 nullptr, nullptr, nullptr);
    if (m_window == nullptr) return E_FAIL;
    sinkTarget = sink;
    return S_OK;
  }
  HWND GetWindow() const override { return m_window; }
  void Move(const RECT& rect) override {
    if (m_window != nullptr)
      ::MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  HRESULT Navigate(const wchar_t* url) override {
    navigations.push_back(Narrow(url));
    loaded = false;
    if (Registry::Current() && Registry::Current()->loadAtOnce) CompleteLoad();
    return S_OK;
  }
  HRESULT GetDocument(IDispatch** document) override {
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    FakeHtmlDocument* doc = Registry::Current() ? Registry::Current()->document : nullptr;
    if (!loaded || doc == nullptr) return S_FALSE;
    doc->AddRef();
    *document = static_cast<IDispatch*>(doc);
    return S_OK;
  }
  HRESULT SetSilent(bool value) override {
    silent = value;
    return S_OK;
  }
  HRESULT QueryControl(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    FakeViewObject* view = Registry::Current() ? Registry::Current()->viewObject : nullptr;
    if (view == nullptr) return E_NOINTERFACE;
    return view->QueryInterface(iid, object);
  }
  void Destroy() override {
    destroyed = true;
    // A browser may still report while it goes: the view must ignore it.
    if (sinkTarget != nullptr && reportWhileDestroyed) {
      BOOL cancel = FALSE;
      sinkTarget->OnBrowserBeforeNavigate(
          "http://navrel.invalid/NavrelOnlineEventHandler/InvalidateMarkerAndTrack?late", 0, "",
          CByteArray(), "", &cancel);
      sinkTarget->OnBrowserDocumentComplete("about:blank");
    }
    sinkTarget = nullptr;
    if (m_window != nullptr) ::DestroyWindow(m_window);
    m_window = nullptr;
  }

  // --- What a test does with the browser ---
  // The current page has loaded.
  void CompleteLoad() {
    loaded = true;
    if (sinkTarget != nullptr)
      sinkTarget->OnBrowserDocumentComplete(navigations.empty() ? "" : navigations.back().c_str());
  }
  // A navigation the page starts; true when the view cancelled it.
  bool FireNavigate(const char* url) {
    BOOL cancel = FALSE;
    if (sinkTarget != nullptr) sinkTarget->OnBrowserBeforeNavigate(url, 0, "", CByteArray(), "", &cancel);
    return cancel != FALSE;
  }
  // The page's view event.
  bool FireViewEvent() {
    return FireNavigate("http://navrel.invalid/NavrelOnlineEventHandler/InvalidateMarkerAndTrack?n=1");
  }
  HRESULT FireContextMenu(POINT at) {
    return sinkTarget != nullptr ? sinkTarget->OnBrowserContextMenu(0, at) : E_UNEXPECTED;
  }

  std::vector<std::string> navigations;
  IBrowserEngineEvents* sinkTarget = nullptr;
  bool loaded = false;
  bool silent = false;
  bool destroyed = false;
  bool reportWhileDestroyed = false;

 private:
  HWND m_window = nullptr;
};

// While it lives, views make fake engines that report to this registry.
class FakeBrowserScope : public Registry {
 public:
  FakeBrowserScope() {
    m_previousRegistry = Current();
    Current() = this;
    m_previousFactory = SetBrowserEngineFactory(&Make);
  }
  ~FakeBrowserScope() {
    SetBrowserEngineFactory(m_previousFactory);
    Current() = m_previousRegistry;
  }
  FakeBrowserScope(const FakeBrowserScope&) = delete;
  FakeBrowserScope& operator=(const FakeBrowserScope&) = delete;

  FakeBrowserEngine* Last() const { return engines.empty() ? nullptr : engines.back(); }

 private:
  static std::unique_ptr<IBrowserEngine> Make() { return std::make_unique<FakeBrowserEngine>(); }
  BrowserEngineFactory m_previousFactory;
  Registry* m_previousRegistry;
};

}  // namespace FakeBrowser
