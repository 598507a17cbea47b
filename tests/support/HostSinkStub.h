// HostSinkStub: an IHostSink whose every method answers E_NOTIMPL (and
// NotifyStateChanged S_OK), for test and benchmark hosts that answer only a
// few calls themselves. An object of the caller's (on the stack or a member):
// the reference count only keeps COM's rules, nothing deletes it.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/HostInterfaces.h"

namespace TestSupport {

// Serves as a base for hosts: a derived class overrides the calls its test needs, and the others
// fall through to a fixed HRESULT here. Those defaults ignore their arguments and write nothing
// through their pointers, so a caller must check the HRESULT before it reads a result.
// QueryInterface hands out this same object and counts the reference, but Release never frees it.
// The owner must therefore keep the object alive until the last interface pointer to it is gone.
class HostSinkStub : public IHostSink {
 public:
  virtual ~HostSinkStub() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // A derived host that offers a further interface has to override QueryInterface, since only
    // these two ids are matched here.
    if (riid == IID_IUnknown || riid == IID_IHostSink) {
      *ppv = static_cast<IHostSink*>(this);
      // The caller owes one Release for the pointer it gets: on a fresh object the count goes from
      // 1 to 2, and that Release brings it back to 1.
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  // Returns the value from the atomic decrement itself, so a concurrent call cannot change the
  // reported count. Reaching 0 triggers nothing.
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }

  // The reserved methods are overridden too, so that the class is not left abstract by them. Their
  // vtable slots follow the declaration order in IHostSink, not the order here.
  STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
  STDMETHODIMP GetSourceCount(LONG, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP FindSource(BSTR, LONG, BSTR*, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved7() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved8() override { return E_NOTIMPL; }
  STDMETHODIMP GetSignalName(ULONG, BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetSignalText(ULONG, LONG, BSTR*, LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemInfo(ULONG, HostItemInfo*) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved12() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved13() override { return E_NOTIMPL; }
  STDMETHODIMP SelectSignal(HWND, BSTR, ULONG*, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved15() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved16() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved17() override { return E_NOTIMPL; }
  STDMETHODIMP GetSignalValue(ULONG, double*, LONG, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved19() override { return E_NOTIMPL; }
  STDMETHODIMP GetSignalInteger(ULONG, LONGLONG*, LONG, LONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved21() override { return E_NOTIMPL; }
  STDMETHODIMP GetSignalValueAt(ULONG, ULONGLONG, LONG, double*) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved23() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved24() override { return E_NOTIMPL; }
  STDMETHODIMP FindSample(ULONG, ULONGLONG, LONG, LONG, ULONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP SetCursorTime(ULONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reserved27() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved28() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved29() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved30() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved31() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved32() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved33() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved34() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved35() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved36() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved37() override { return E_NOTIMPL; }
  STDMETHODIMP Reserved38() override { return E_NOTIMPL; }
  STDMETHODIMP NotifyStateChanged() override { return S_OK; }
  // Fails without storing a reader, so a host that overrides this should supply the seek, step,
  // value and close calls along with it.
  STDMETHODIMP OpenHistory(ULONG, HostHistoryReader*) override { return E_NOTIMPL; }
  STDMETHODIMP SeekHistory(HostHistoryReader, ULONGLONG, LONG, ULONGLONG*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP StepHistory(HostHistoryReader, LONG, ULONGLONG*) override { return E_NOTIMPL; }
  STDMETHODIMP GetHistoryValue(HostHistoryReader, LONG, double*) override { return E_NOTIMPL; }
  STDMETHODIMP CloseHistory(HostHistoryReader) override { return E_NOTIMPL; }

 private:
  // Starts at 1 for the owner's own reference, so balanced AddRef and Release calls never bring it
  // to 0.
  std::atomic<ULONG> m_refs{1};
};

}  // namespace TestSupport
