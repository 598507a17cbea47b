// The seam between CHtmlView and the browser it shows: IBrowserEngine is one
// embedded browser (the system's browser control in the module, a fake in
// tests), IBrowserEngineEvents what it reports back. The engine factory is
// replaceable so tests run every view over their own engine.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <memory>

#include "platform/Collections.h"

// What a browser reports to its view. Texts are 8-bit in the ANSI code page.
// All calls on the GUI thread, from inside the browser's own event handling.
class IBrowserEngineEvents {
 public:
  // Before any navigation (also of frames); *cancel = TRUE stops it.
  virtual void OnBrowserBeforeNavigate(const char* url, DWORD flags, const char* targetFrame,
                                       const CByteArray& postData, const char* headers,
                                       BOOL* cancel) = 0;
  // A document (or a frame's document) has loaded.
  virtual void OnBrowserDocumentComplete(const char* url) = 0;
  // A navigation failed with an HTTP or internal status; *cancel = TRUE
  // keeps the browser's error page away.
  virtual void OnBrowserNavigateError(const char* url, const char* targetFrame, DWORD status,
                                      BOOL* cancel) = 0;
  // The user asks for a context menu at a screen point: S_OK when the view
  // handled it (the browser shows none), S_FALSE for the browser's own.
  virtual HRESULT OnBrowserContextMenu(DWORD menuId, POINT screenPoint) = 0;

 protected:
  ~IBrowserEngineEvents() = default;
};

// One embedded browser. Owned by its view; Destroy ends it before the view's
// window goes. Thread: the GUI thread only.
class IBrowserEngine {
 public:
  virtual ~IBrowserEngine() = default;
  // Creates the browser as a child of parent over rect (parent client
  // coordinates); events go to sink until Destroy. A failure leaves nothing
  // behind.
  virtual HRESULT Create(HWND parent, const RECT& rect, IBrowserEngineEvents* sink) = 0;
  // The browser's own window (null when it shows none).
  virtual HWND GetWindow() const = 0;
  virtual void Move(const RECT& rect) = 0;
  virtual HRESULT Navigate(const wchar_t* url) = 0;
  // The current document with a new reference, or S_FALSE and null before one.
  virtual HRESULT GetDocument(IDispatch** document) = 0;
  // Silent: script errors and other dialogs of the browser stay hidden.
  virtual HRESULT SetSilent(bool silent) = 0;
  // An interface of the browser control itself (IWebBrowser2, IViewObject2).
  virtual HRESULT QueryControl(REFIID iid, void** object) = 0;
  // Orderly teardown; after it no event reaches the sink.
  virtual void Destroy() = 0;
};

using BrowserEngineFactory = std::unique_ptr<IBrowserEngine> (*)();

// Installs the factory of the engines that views create from now on and
// returns the previous one; null restores the module's own engine.
BrowserEngineFactory SetBrowserEngineFactory(BrowserEngineFactory factory);
// A new engine from the current factory; null when none can be made.
std::unique_ptr<IBrowserEngine> CreateBrowserEngine();
// The module's own engine: the system's browser control.
std::unique_ptr<IBrowserEngine> CreateSystemBrowserEngine();
