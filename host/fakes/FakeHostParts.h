// The nested interface parts of FakeHost: one class per callback interface,
// each forwarding IUnknown to the FakeHost. Internal to the fakes library.
#pragma once

#include <cstdarg>
#include <string>

#include "host/fakes/FakeHost.h"

namespace Host {

// printf into a std::string, for the log's argument texts.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A new BSTR of an ANSI text (null when allocation fails).
BSTR AllocText(const std::string& text);
// The result is a copy, so it stays usable after the BSTR is freed.
std::string TextOf(BSTR text);  // a BSTR in the ANSI code page; null reads as empty

// A macro rather than a common base class, because in C++ a method inherited from one base does
// not override the pure method of a sibling base. Each part must define the three itself.
// Forwarding them to owner makes all parts behave as one COM object with one reference count.
#define FAKE_PART_IUNKNOWN                                                     \
  FakeHost* owner = nullptr;                                                   \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {              \
    return owner->QueryInterface(riid, ppv);                                   \
  }                                                                            \
  STDMETHODIMP_(ULONG) AddRef() override { return owner->AddRef(); }           \
  STDMETHODIMP_(ULONG) Release() override { return owner->Release(); }

// FAKE_RESERVED(IHostSink, 3) defines Reserved3, which reports to Unexpected as "IHostSink" slot
// 3. Numbers count vtable entries from 0, with IUnknown in 0 to 2, so the first possible one is 3.
// A number the interface does not declare fails to compile because of override.
#define FAKE_RESERVED(itf, n) \
  STDMETHODIMP Reserved##n() override { return owner->Unexpected(#itf, n); }

// Being nested in FakeHost, the parts may reach its private state through owner, and must hold
// m_mutex when they do. A new part needs a member here, its owner set in the constructor, a branch
// in Find and an entry in Interfaces.
struct FakeHost::Parts {
  // The gaps between the reserved numbers are the named methods: GetSourceCount sits in slot 5 and
  // FindSource in 6. The vtable order comes from IHostSink, so reordering lines here changes
  // nothing for callers.
  struct XSink : IHostSink {
    FAKE_PART_IUNKNOWN
    FAKE_RESERVED(IHostSink, 3)
    FAKE_RESERVED(IHostSink, 4)
    STDMETHODIMP GetSourceCount(LONG code, LONG* count) override;
    // foundName is a BSTR output, so the caller frees what it receives.
    STDMETHODIMP FindSource(BSTR name, LONG code, BSTR* foundName, ULONG* sourceId) override;
    FAKE_RESERVED(IHostSink, 7)
    FAKE_RESERVED(IHostSink, 8)
    STDMETHODIMP GetSignalName(ULONG id, BSTR* name) override;
    STDMETHODIMP GetSignalText(ULONG id, LONG code, BSTR* text, LONG* number) override;
    STDMETHODIMP GetItemInfo(ULONG id, HostItemInfo* info) override;
    FAKE_RESERVED(IHostSink, 12)
    FAKE_RESERVED(IHostSink, 13)
    STDMETHODIMP SelectSignal(HWND parent, BSTR objectName, ULONG* value, LONG mode) override;
    FAKE_RESERVED(IHostSink, 15)
    FAKE_RESERVED(IHostSink, 16)
    FAKE_RESERVED(IHostSink, 17)
    STDMETHODIMP GetSignalValue(ULONG id, double* value, LONG yIndex, LONG xIndex) override;
    FAKE_RESERVED(IHostSink, 19)
    STDMETHODIMP GetSignalInteger(ULONG id, LONGLONG* value, LONG yIndex, LONG xIndex) override;
    FAKE_RESERVED(IHostSink, 21)
    STDMETHODIMP GetSignalValueAt(ULONG id, ULONGLONG time, LONG mode, double* value) override;
    FAKE_RESERVED(IHostSink, 23)
    FAKE_RESERVED(IHostSink, 24)
    STDMETHODIMP FindSample(ULONG id, ULONGLONG time, LONG count, LONG mode,
                            ULONGLONG* foundTime) override;
    // Tests read the times back through CursorTimes.
    STDMETHODIMP SetCursorTime(ULONGLONG time) override;
    FAKE_RESERVED(IHostSink, 27)
    FAKE_RESERVED(IHostSink, 28)
    FAKE_RESERVED(IHostSink, 29)
    FAKE_RESERVED(IHostSink, 30)
    FAKE_RESERVED(IHostSink, 31)
    FAKE_RESERVED(IHostSink, 32)
    FAKE_RESERVED(IHostSink, 33)
    FAKE_RESERVED(IHostSink, 34)
    FAKE_RESERVED(IHostSink, 35)
    FAKE_RESERVED(IHostSink, 36)
    FAKE_RESERVED(IHostSink, 37)
    FAKE_RESERVED(IHostSink, 38)
    STDMETHODIMP NotifyStateChanged() override;
    // The handle keys an entry in m_readers holding the signal id and a position, so several
    // readers can stand at different places in one recording. An entry still there at the end is
    // reported by ExpectBalanced.
    STDMETHODIMP OpenHistory(ULONG id, HostHistoryReader* reader) override;
    STDMETHODIMP SeekHistory(HostHistoryReader reader, ULONGLONG time, LONG mode,
                             ULONGLONG* foundTime) override;
    STDMETHODIMP StepHistory(HostHistoryReader reader, LONG direction, ULONGLONG* time) override;
    STDMETHODIMP GetHistoryValue(HostHistoryReader reader, LONG count, double* value) override;
    // Takes the handle alone, since the signal id is kept with the reader.
    STDMETHODIMP CloseHistory(HostHistoryReader reader) override;
  };

  // Its two named methods are slots 14 and 19. IsConfigurationAllowed returns a plain LONG instead
  // of an HRESULT, so callers read the answer directly and SUCCEEDED tells them nothing.
  struct XSink2 : IHostSink2 {
    FAKE_PART_IUNKNOWN
    FAKE_RESERVED(IHostSink2, 3)
    FAKE_RESERVED(IHostSink2, 4)
    FAKE_RESERVED(IHostSink2, 5)
    FAKE_RESERVED(IHostSink2, 6)
    FAKE_RESERVED(IHostSink2, 7)
    FAKE_RESERVED(IHostSink2, 8)
    FAKE_RESERVED(IHostSink2, 9)
    FAKE_RESERVED(IHostSink2, 10)
    FAKE_RESERVED(IHostSink2, 11)
    FAKE_RESERVED(IHostSink2, 12)
    FAKE_RESERVED(IHostSink2, 13)
    STDMETHODIMP GetSignalTextValue(ULONG id, BSTR* text, LONG yIndex, LONG xIndex,
                                    INT_PTR zero, INT_PTR minusTwo) override;
    FAKE_RESERVED(IHostSink2, 15)
    FAKE_RESERVED(IHostSink2, 16)
    FAKE_RESERVED(IHostSink2, 17)
    FAKE_RESERVED(IHostSink2, 18)
    STDMETHODIMP_(LONG) IsConfigurationAllowed() override;
  };

  // A part without methods is still needed: without it Find returns null and a query for this
  // interface fails. If the interface gained a pure method, this struct would become abstract and
  // the sink3 member would stop compiling.
  struct XSink3 : IHostSink3 { FAKE_PART_IUNKNOWN };
  struct XSink4 : IHostSink4 { FAKE_PART_IUNKNOWN };

  // ShowHelp is slot 8; its two arguments correspond to the data and command of a HelpRequest.
  struct XSink5 : IHostSink5 {
    FAKE_PART_IUNKNOWN
    FAKE_RESERVED(IHostSink5, 3)
    FAKE_RESERVED(IHostSink5, 4)
    FAKE_RESERVED(IHostSink5, 5)
    FAKE_RESERVED(IHostSink5, 6)
    FAKE_RESERVED(IHostSink5, 7)
    STDMETHODIMP ShowHelp(ULONG helpData, ULONG helpCommand) override;
  };

  struct XSink6 : IHostSink6 { FAKE_PART_IUNKNOWN };
  struct XSink7 : IHostSink7 { FAKE_PART_IUNKNOWN };

  struct XSink8 : IHostSink8 {
    FAKE_PART_IUNKNOWN
    STDMETHODIMP NotifyCursorModeChanged() override;
    // Differs from the IHostSink method of the same name by the kind argument. FailCall compares
    // the whole log name, interface included, so failing one leaves the other working.
    STDMETHODIMP GetSignalName(ULONG id, LONG kind, BSTR* name) override;
    FAKE_RESERVED(IHostSink8, 5)
    STDMETHODIMP GetSignalProperty(ULONG id, ULONG propertyCode, BSTR* text) override;
  };

  struct XSink9 : IHostSink9 { FAKE_PART_IUNKNOWN };
  struct XSink10 : IHostSink10 { FAKE_PART_IUNKNOWN };

  struct XSink11 : IHostSink11 {
    FAKE_PART_IUNKNOWN
    STDMETHODIMP ShowMessage(LONG kind, INT_PTR zero, BSTR text) override;
  };

  // A binding is known by its id and type together. The id names the signal, while the type tells
  // apart several bindings of it, so both values from a bind call must be kept until the release.
  struct XSink12 : IHostSink12 {
    FAKE_PART_IUNKNOWN
    FAKE_RESERVED(IHostSink12, 3)
    STDMETHODIMP BindSignalEx(BSTR name, BSTR bindingName, LONG a, LONG b, ULONG* id,
                              ULONG* type, INT_PTR zero) override;
    STDMETHODIMP BindSignal(BSTR name, BSTR bindingName, ULONG* id, ULONG* type,
                            INT_PTR flag) override;
    // Needs the same pair that the bind call returned, as BindingLiveLocked matches on both.
    STDMETHODIMP ReleaseSignal(ULONG id, ULONG type) override;
    // Gets no signal id, so the type alone has to lead to the binding.
    STDMETHODIMP RenameBinding(ULONG type, BSTR bindingName, ULONG* newType) override;
    FAKE_RESERVED(IHostSink12, 8)
    STDMETHODIMP GetValueText(ULONG id, ULONG type, BSTR* text, INT_PTR zero1, INT_PTR zero2,
                              INT_PTR zero3) override;
    STDMETHODIMP GetValueTextAt(ULONG id, ULONG type, ULONGLONG time, LONG mode,
                                BSTR* text) override;
    FAKE_RESERVED(IHostSink12, 11)
    FAKE_RESERVED(IHostSink12, 12)
    FAKE_RESERVED(IHostSink12, 13)
    STDMETHODIMP GetValue(ULONG id, ULONG type, ULONG* value, INT_PTR zero1,
                          INT_PTR zero2) override;
    STDMETHODIMP GetValueAt(ULONG id, ULONG type, ULONGLONG time, LONG mode, ULONG* value,
                            INT_PTR zero1, INT_PTR zero2) override;
    STDMETHODIMP OpenSignalDialog(HWND parent, ULONG id, ULONG type) override;
    // Each enter needs a matching leave. The depth is a counter, so brackets may nest, and
    // ExpectBalanced reports one that is not zero.
    STDMETHODIMP EnterSignalMapping(INT_PTR zero) override;
    STDMETHODIMP LeaveSignalMapping(INT_PTR zero) override;

    // Not part of the COM interface and not virtual, so it adds no vtable slot. Its parameters
    // cover both bind methods; a and b exist only in BindSignalEx.
    HRESULT Bind(const char* method, BSTR name, BSTR bindingName, bool ex, LONG a, LONG b,
                 ULONG* id, ULONG* type, INT_PTR last);
  };

  struct XSink13 : IHostSink13 { FAKE_PART_IUNKNOWN };

  struct XSink14 : IHostSink14 {
    FAKE_PART_IUNKNOWN
    FAKE_RESERVED(IHostSink14, 3)
    STDMETHODIMP OnEscapeKey() override;
  };

  // Like the other empty parts, this one exists so that its connection point gets an answer from
  // QueryInterface.
  struct XDiagSink : IHostDiagSink { FAKE_PART_IUNKNOWN };
  struct XTraceSink : IHostTraceSink { FAKE_PART_IUNKNOWN };

  // This interface has no padding slots, so no call through it can end in Unexpected.
  struct XFigraSink : IHostFigraSink {
    FAKE_PART_IUNKNOWN
    STDMETHODIMP OnViewScaleChanged(double degreesPerPixel, double metresPerPixel,
                                    LONGLONG diagonalPixels) override;
    STDMETHODIMP OnPointerMoved(FigraObjectHandle object, ULONG keyFlags, LONG x, LONG y) override;
    STDMETHODIMP OnLeftButtonDown(FigraObjectHandle object, ULONG keyFlags, LONG x,
                                  LONG y) override;
    STDMETHODIMP OnLeftButtonUp(FigraObjectHandle object, ULONG keyFlags, LONG x, LONG y) override;
    STDMETHODIMP OnRightButtonDown(FigraObjectHandle object, ULONG keyFlags, LONG x,
                                   LONG y) override;
    STDMETHODIMP OnRightButtonUp(FigraObjectHandle object, ULONG keyFlags, LONG x,
                                 LONG y) override;
    // Takes the four arguments that all five pointer methods share, plus the name that tells them
    // apart in the log. It is an ordinary helper outside the vtable.
    HRESULT Pointer(const char* name, FigraObjectHandle object, ULONG keyFlags, LONG x, LONG y);
  };

  // Held by value, so each part has its own address and vtable pointer, and one delete of Parts
  // removes them all.
  XSink sink;
  XSink2 sink2;
  XSink3 sink3;
  XSink4 sink4;
  XSink5 sink5;
  XSink6 sink6;
  XSink7 sink7;
  XSink8 sink8;
  XSink9 sink9;
  XSink10 sink10;
  XSink11 sink11;
  XSink12 sink12;
  XSink13 sink13;
  XSink14 sink14;
  XDiagSink diag;
  XTraceSink trace;
  XFigraSink figra;

  // Runs while the FakeHost constructor is still initialising m_parts, so it may store host but
  // must not call anything on it that reaches the parts.
  explicit Parts(FakeHost* host);
  // The part for an interface id, or null.
  IUnknown* Find(REFIID riid);
};

#undef FAKE_RESERVED

}  // namespace Host
