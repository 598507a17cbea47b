// Test helpers for option pages: a recording page site, an in-memory dialog
// template builder, a hidden top-level window to parent pages, the control
// ids of a page template, and a page framed the way a host frames it.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <ocidl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ole/ObjectFactory.h"

namespace PageTesting {

// Records the status flags the page reports and the keys it offers.
class FakePageSite : public IPropertyPageSite {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPropertyPageSite))
      return E_NOINTERFACE;
    *ppv = static_cast<IPropertyPageSite*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    statusFlags.push_back(flags);
    return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* locale) override {
    *locale = 1033;
    return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    keys.push_back(msg != nullptr ? static_cast<UINT>(msg->wParam) : 0);
    return acceleratorAnswer;
  }

  ULONG refs = 1;
  std::vector<DWORD> statusFlags;
  std::vector<UINT> keys;
  HRESULT acceleratorAnswer = S_FALSE;
};

// Builds an extended dialog template in memory.
class DialogTemplateBuilder {
 public:
  // face null: the template names no font.
  DialogTemplateBuilder(DWORD style, short cx, short cy, const wchar_t* face = L"MS Shell Dlg",
                        WORD pointSize = 8) {
    Word(1);
    Word(0xFFFF);
    Dword(0);  // help id
    Dword(0);  // ex style
    Dword(face != nullptr ? (style | DS_SETFONT) : (style & ~static_cast<DWORD>(DS_SETFONT)));
    m_countAt = m_bytes.size();
    Word(0);
    Word(0);
    Word(0);
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // menu
    Word(0);  // class
    Word(0);  // title
    if (face != nullptr) {
      Word(pointSize);
      Word(FW_NORMAL);
      m_bytes.push_back(0);
      m_bytes.push_back(DEFAULT_CHARSET);
      String(face);
    }
  }

  DialogTemplateBuilder& Add(DWORD id, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                             short x, short y, short cx, short cy) {
    m_bytes.resize((m_bytes.size() + 3) & ~static_cast<size_t>(3), 0);
    Dword(0);
    Dword(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Dword(id);
    String(windowClass);
    String(text);
    Word(0);
    WORD count = 0;
    std::memcpy(&count, &m_bytes[m_countAt], 2);
    ++count;
    std::memcpy(&m_bytes[m_countAt], &count, 2);
    return *this;
  }

  const std::vector<BYTE>& Bytes() const { return m_bytes; }

  // A movable global copy (the page takes it over).
  HGLOBAL Global() const {
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
    void* p = ::GlobalLock(block);
    std::memcpy(p, m_bytes.data(), m_bytes.size());
    ::GlobalUnlock(block);
    return block;
  }

 private:
  void Word(WORD v) {
    m_bytes.push_back(static_cast<BYTE>(v & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(v >> 8));
  }
  void Dword(DWORD v) {
    Word(static_cast<WORD>(v & 0xFFFF));
    Word(static_cast<WORD>(v >> 16));
  }
  void String(const wchar_t* s) {
    for (; *s != 0; ++s) Word(static_cast<WORD>(*s));
    Word(0);
  }

  std::vector<BYTE> m_bytes;
  size_t m_countAt = 0;
};

// A hidden popup that parents pages (hidden: Wine waits when a shown,
// active top-level window goes away without a window manager).
class HiddenParent {
 public:
  HiddenParent(int width = 600, int height = 400)
      : hwnd(::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "page parent", WS_POPUP, 0, 0, width,
                               height, nullptr, nullptr, nullptr, nullptr)) {}
  ~HiddenParent() {
    if (hwnd != nullptr) ::DestroyWindow(hwnd);
  }
  HiddenParent(const HiddenParent&) = delete;
  HiddenParent& operator=(const HiddenParent&) = delete;
  HWND hwnd;
};

// A control's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND parent, int id) {
  RECT rc{};
  HWND item = ::GetDlgItem(parent, id);
  if (item == nullptr) return rc;
  ::GetWindowRect(item, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// One control of a dialog template as made: its window class and style.
struct TemplateControl {
  int id;
  std::string windowClass;
  LONG_PTR style;
  bool operator<(const TemplateControl& other) const { return id < other.id; }
};

// The controls (by id, without -1) of a dialog template in a library, made
// as a child of parent; empty when the template is missing.
inline std::vector<TemplateControl> TemplateControls(HMODULE library, UINT templateId, HWND parent) {
  std::vector<TemplateControl> controls;
  HRSRC res = ::FindResourceA(library, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  if (res == nullptr) return controls;
  auto* tpl = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(library, res)));
  HWND dlg = ::CreateDialogIndirectParamA(library, tpl, parent, nullptr, 0);
  if (dlg == nullptr) return controls;
  for (HWND child = ::GetWindow(dlg, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id == -1 || id == 0xFFFF) continue;
    char name[64] = {};
    ::GetClassNameA(child, name, sizeof name);
    controls.push_back({id, name, ::GetWindowLongPtrA(child, GWL_STYLE)});
  }
  ::DestroyWindow(dlg);
  std::sort(controls.begin(), controls.end());
  return controls;
}

inline std::vector<int> TemplateControlIds(HMODULE library, UINT templateId, HWND parent) {
  std::vector<int> ids;
  for (const TemplateControl& control : TemplateControls(library, templateId, parent))
    ids.push_back(control.id);
  return ids;
}

// A page as a host frames it: site, then activation into a rectangle of
// parent; Close deactivates, drops the site and gives the last reference
// back (which must be the last one).
template <class TPage>
class FramedPage {
 public:
  bool Open(TPage* created, IPropertyPageSite* site, HWND parent, RECT rect) {
    if (created == nullptr) return false;
    page = created;
    pp = static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
    return pp != nullptr && pp->SetPageSite(site) == S_OK && pp->Activate(parent, &rect, TRUE) == S_OK;
  }
  // The page's last reference count (0 when nothing kept it).
  ULONG Close() {
    if (pp == nullptr) return 0;
    pp->Deactivate();
    pp->SetPageSite(nullptr);
    const ULONG left = pp->Release();
    pp = nullptr;
    page = nullptr;
    return left;
  }
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }

  TPage* page = nullptr;
  IPropertyPage* pp = nullptr;
};

// A page made through the module's class factory, as a host that knows only
// the class id makes it: it names itself with title, shows, applies and
// goes away, with no map window to reach for (Help has none to give).
inline void ExpectFactoryPageStandsAlone(REFCLSID clsid, const wchar_t* title,
                                         IPropertyPageSite* site, HWND parent, RECT rect) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(AfxDllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IPropertyPage* created = nullptr;
  const HRESULT made =
      factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&created));
  factory->Release();
  ASSERT_EQ(made, S_OK);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->SetPageSite(site), S_OK);
  PROPPAGEINFO info{};
  ASSERT_EQ(created->GetPageInfo(&info), S_OK);
  EXPECT_STREQ(info.pszTitle, title);
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  EXPECT_EQ(created->Activate(parent, &rect, TRUE), S_OK);
  EXPECT_NE(::GetWindow(parent, GW_CHILD), nullptr);
  EXPECT_EQ(created->Apply(), S_OK);
  EXPECT_EQ(created->Help(nullptr), S_FALSE);
  EXPECT_EQ(created->Deactivate(), S_OK);
  EXPECT_EQ(created->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(created->Release(), 0u);
}

inline void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace PageTesting
