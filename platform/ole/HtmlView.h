// CHtmlView: a view that shows a web page in an embedded browser (behind
// the IBrowserEngine seam) over its whole client area: navigation, the
// loaded document, silent mode, the browser's events as virtual functions,
// its control's interfaces (printing through IViewObject2), and an orderly
// end of the browser before the view's window goes.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/ole/BrowserEngine.h"
#include "platform/ole/View.h"

// Ownership as for every CView: the window owns the object once it exists.
// Thread: the GUI thread only.
class CHtmlView : public CView, protected IBrowserEngineEvents {
 public:
  CHtmlView() noexcept;
  ~CHtmlView() override;

  // url in the ANSI code page; flags, frame, headers and post data as the
  // browser takes them (the views here pass none). E_UNEXPECTED without a
  // browser.
  HRESULT Navigate(const char* url, DWORD flags = 0, const char* targetFrame = nullptr,
                   const char* headers = nullptr, const void* postData = nullptr,
                   DWORD postDataLength = 0);
  // The loaded document with a new reference (the caller releases it), or
  // null before the first load and without a browser.
  IDispatch* GetHtmlDocument() const;
  void SetSilent(BOOL silent);
  // An interface of the browser control; E_UNEXPECTED without a browser.
  HRESULT QueryBrowser(REFIID iid, void** object) const;
  // The browser's own window, or null.
  HWND GetBrowserWindow() const;

  // --- Events of the browser; the base versions change nothing ---
  virtual void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                 CByteArray& postData, const char* headers, BOOL* cancel);
  virtual void OnDocumentComplete(const char* url);
  virtual void OnNavigateError(const char* url, const char* targetFrame, DWORD status,
                               BOOL* cancel);
  // S_OK: handled, the browser shows no menu; the base answers S_FALSE.
  virtual HRESULT OnShowContextMenu(DWORD menuId, POINT screenPoint);

 protected:
  // Makes the browser; a browser that cannot be made fails the creation.
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  // The browser paints itself.
  void OnDraw(HDC hDC) override;

  // --- IBrowserEngineEvents: to the virtual functions above ---
  void OnBrowserBeforeNavigate(const char* url, DWORD flags, const char* targetFrame,
                               const CByteArray& postData, const char* headers,
                               BOOL* cancel) override;
  void OnBrowserDocumentComplete(const char* url) override;
  void OnBrowserNavigateError(const char* url, const char* targetFrame, DWORD status,
                              BOOL* cancel) override;
  HRESULT OnBrowserContextMenu(DWORD menuId, POINT screenPoint) override;

 private:
  void DestroyBrowser();

  std::unique_ptr<IBrowserEngine> m_engine;
};
