// CHtmlView: the browser made in WM_CREATE over the client area, moved with
// the view, ended before the window goes; its events passed to the virtual
// functions (never with an exception back into the browser); and the
// replaceable engine factory.
#include "platform/ole/HtmlView.h"

#include <atomic>
#include <vector>

#include "platform/ComBoundary.h"

namespace {

// Hosts a browser engine in a view window and relays between the two. Window creation obtains an
// engine from the replaceable factory, and m_engine is set once the engine's Create has succeeded;
// from then until DestroyBrowser, calls such as Navigate go down to it. Events come back through
// the OnBrowser functions, which turn null text into empty strings and call the overridable
// handlers. A null m_engine is the shared sign for "no browser": calls then fail or do nothing,
// and events are dropped.
std::atomic<BrowserEngineFactory> g_engineFactory{nullptr};

}  // namespace

BrowserEngineFactory SetBrowserEngineFactory(BrowserEngineFactory factory) {
  return g_engineFactory.exchange(factory);
}

// A factory that throws ends up like one that returns null, so OnCreate has a single failure to
// test for.
std::unique_ptr<IBrowserEngine> CreateBrowserEngine() {
  try {
    const BrowserEngineFactory factory = g_engineFactory.load();
    return factory != nullptr ? factory() : CreateSystemBrowserEngine();
  } catch (...) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------
CHtmlView::CHtmlView() noexcept = default;

// After OnDestroy has run, m_engine is already null and this does nothing; it covers an object
// deleted without that message.
CHtmlView::~CHtmlView() { DestroyBrowser(); }

HRESULT CHtmlView::Navigate(const char* url, DWORD, const char*, const char*, const void*,
                            DWORD) {
  if (m_engine == nullptr) return E_UNEXPECTED;
  const char* text = url != nullptr ? url : "";
  // The length -1 makes the count include the terminating zero, so an empty url gives 1 and not 0;
  // a result of 0 means the conversion failed.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return E_INVALIDARG;
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  return m_engine->Navigate(wide.data());
}

IDispatch* CHtmlView::GetHtmlDocument() const {
  if (m_engine == nullptr) return nullptr;
  IDispatch* document = nullptr;
  if (FAILED(m_engine->GetDocument(&document))) return nullptr;
  return document;
}

void CHtmlView::SetSilent(BOOL silent) {
  if (m_engine != nullptr) m_engine->SetSilent(silent != FALSE);
}

HRESULT CHtmlView::QueryBrowser(REFIID iid, void** object) const {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (m_engine == nullptr) return E_UNEXPECTED;
  return m_engine->QueryControl(iid, object);
}

HWND CHtmlView::GetBrowserWindow() const {
  return m_engine != nullptr ? m_engine->GetWindow() : nullptr;
}

void CHtmlView::OnBeforeNavigate2(const char*, DWORD, const char*, CByteArray&, const char*,
                                  BOOL*) {}
void CHtmlView::OnDocumentComplete(const char*) {}
void CHtmlView::OnNavigateError(const char*, const char*, DWORD, BOOL*) {}
HRESULT CHtmlView::OnShowContextMenu(DWORD, POINT) { return S_FALSE; }

int CHtmlView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  // Held in a local until Create succeeds: on failure the engine is freed on return and m_engine
  // stays null, and an event raised during Create is dropped by the handlers below.
  std::unique_ptr<IBrowserEngine> engine = CreateBrowserEngine();
  if (engine == nullptr) return -1;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  if (FAILED(engine->Create(m_hWnd, client, this))) return -1;
  m_engine = std::move(engine);
  return 0;
}

void CHtmlView::OnDestroy() {
  // Must come before the base class call, while the browser's parent window still exists.
  DestroyBrowser();
  CView::OnDestroy();
}

void CHtmlView::DestroyBrowser() {
  // Moved out first: an event the teardown still raises finds no browser.
  std::unique_ptr<IBrowserEngine> engine = std::move(m_engine);
  if (engine != nullptr) engine->Destroy();
}

void CHtmlView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // A size that arrives before the browser exists can be skipped, because OnCreate reads the
  // client area itself.
  if (m_engine != nullptr) m_engine->Move(RECT{0, 0, cx, cy});
}

// TRUE tells Windows the background is done, so nothing is painted beneath the browser and it does
// not flicker.
BOOL CHtmlView::OnEraseBkgnd(HDC) { return TRUE; }

void CHtmlView::OnDraw(HDC) {}

void CHtmlView::OnBrowserBeforeNavigate(const char* url, DWORD flags, const char* targetFrame,
                                        const CByteArray& postData, const char* headers,
                                        BOOL* cancel) {
  if (m_engine == nullptr) return;
  Base::NoThrowBoundary(0, [&] {
    // The handler takes a changeable array but the browser's is const, so it works on a copy; its
    // changes to the data do not reach the browser, while a value written through cancel does.
    CByteArray data;
    data.Copy(postData);
    OnBeforeNavigate2(url != nullptr ? url : "", flags, targetFrame != nullptr ? targetFrame : "",
                      data, headers != nullptr ? headers : "", cancel);
    return 0;
  });
}

void CHtmlView::OnBrowserDocumentComplete(const char* url) {
  if (m_engine == nullptr) return;
  Base::NoThrowBoundary(0, [&] {
    OnDocumentComplete(url != nullptr ? url : "");
    return 0;
  });
}

void CHtmlView::OnBrowserNavigateError(const char* url, const char* targetFrame, DWORD status,
                                       BOOL* cancel) {
  if (m_engine == nullptr) return;
  Base::NoThrowBoundary(0, [&] {
    OnNavigateError(url != nullptr ? url : "", targetFrame != nullptr ? targetFrame : "", status,
                    cancel);
    return 0;
  });
}

HRESULT CHtmlView::OnBrowserContextMenu(DWORD menuId, POINT screenPoint) {
  if (m_engine == nullptr) return S_FALSE;
  return Base::ComBoundary([&] { return OnShowContextMenu(menuId, screenPoint); });
}
