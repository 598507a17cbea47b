// Callback interfaces that the measurement host implements and advises on the
// control's connection points. Only the host knows their full method lists;
// the control depends on the vtable slot of each method it calls, so every
// slot in front of a called one is declared, unnamed slots as ReservedN
// (N = slot number, QueryInterface = 0). A test fake implements the reserved
// slots to record an unexpected call.
//
// Argument conventions of every method:
// - ids and types of host signals are unsigned 32-bit;
// - times are unsigned 64-bit nanoseconds of the host's measurement clock;
// - an out BSTR is allocated by the host and freed by the control
//   (SysFreeString); callers preset it to null. In BSTRs stay the caller's;
// - an argument the control always passes as 0 and whose type the host does
//   not reveal is pointer-sized (INT_PTR): on x64 a 32-bit argument leaves the
//   upper half of its register undefined, a pointer-sized one is right for
//   either width;
// - a negative HRESULT is a failure whose outputs are not used.
// No interface has a virtual destructor: it would add slots.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>

// Declares __uuidof(itf) and IID_itf with the same numbers.
#ifndef NAVREL_DEFINE_IID
#define NAVREL_DEFINE_IID(itf, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr IID IID_##itf = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  __CRT_UUID_DECL(itf, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#endif

// Reader handle of the host's sample history (IHostSink::OpenHistory); 0 is
// no reader. Pointer-sized so that a host writing a handle of either width
// into it stays within the variable (callers preset it to 0).
typedef ULONG_PTR HostHistoryReader;

// A graphic object as the host sees it: the pointer-sized handle that
// IFigra::CreateObject returns and IHostFigraSink's pointer events pass.
typedef ULONG_PTR FigraObjectHandle;

// The 64-byte information record of IHostSink::GetItemInfo. The control sets
// cbSize to 64 and reads only the two fields named here.
struct HostItemInfo {
  ULONG cbSize;        // bytes 0-3: 64
  BYTE hostData[44];   // bytes 4-47: the host's
  ULONG elementCount;  // bytes 48-51: element count of an array signal
  ULONG itemKind;      // bytes 52-55: the first value the graphic objects read
  BYTE hostTail[8];    // bytes 56-63: the host's
};
static_assert(sizeof(HostItemInfo) == 64, "the host expects a 64-byte record");
static_assert(offsetof(HostItemInfo, elementCount) == 48, "element count at byte 48");
static_assert(offsetof(HostItemInfo, itemKind) == 52, "item kind at byte 52");

// Main host callback. Its IID equals that of ITelmiraActiveX although the
// methods differ.
MIDL_INTERFACE("0002DA26-0000-0000-C000-000000000046")
IHostSink : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  // Slot 5. Number of sources of a kind (code 16: GPS sources).
  virtual HRESULT STDMETHODCALLTYPE GetSourceCount(LONG code, LONG* count) = 0;
  // Slot 6. Looks a source up by name (code 16) or asks for the source the
  // host names itself (empty or null name, code -1234 or -1235). Out name
  // freed by the control; out id 0 when none.
  virtual HRESULT STDMETHODCALLTYPE FindSource(BSTR name, LONG code, BSTR* foundName,
                                               ULONG* sourceId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  // Slot 9. The signal's name; freed by the control.
  virtual HRESULT STDMETHODCALLTYPE GetSignalName(ULONG id, BSTR* name) = 0;
  // Slot 10. A text of the signal: code 1 display text, 16 item text, 31
  // signal name. number is in/out (the control presets 1). Text freed by the
  // control.
  virtual HRESULT STDMETHODCALLTYPE GetSignalText(ULONG id, LONG code, BSTR* text,
                                                  LONG* number) = 0;
  // Slot 11. Fills the caller's 64-byte record (cbSize preset to 64).
  virtual HRESULT STDMETHODCALLTYPE GetItemInfo(ULONG id, HostItemInfo* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  // Slot 14. Lets the user pick a signal (mode 2); the pick arrives through
  // ITelmiraActiveX4 before the call returns. objectName may be null; the out
  // value is not used by the control.
  virtual HRESULT STDMETHODCALLTYPE SelectSignal(HWND parent, BSTR objectName, ULONG* value,
                                                 LONG mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  // Slot 18. Current value; the indices select an element of an array signal
  // (0, 0 for a plain one). A failure leaves the value unchanged.
  virtual HRESULT STDMETHODCALLTYPE GetSignalValue(ULONG id, double* value, LONG yIndex,
                                                   LONG xIndex) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
  // Slot 20. Current value as a signed 64-bit integer; indices as slot 18.
  virtual HRESULT STDMETHODCALLTYPE GetSignalInteger(ULONG id, LONGLONG* value, LONG yIndex,
                                                     LONG xIndex) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved21() = 0;
  // Slot 22. Value at a time; mode 2 the next sample, 6 the nearest.
  virtual HRESULT STDMETHODCALLTYPE GetSignalValueAt(ULONG id, ULONGLONG time, LONG mode,
                                                     double* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved23() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved24() = 0;
  // Slot 25. Time of the sample count samples from time; mode 2 searches
  // forward, 4 backward, 6 the sample at or nearest to the time.
  virtual HRESULT STDMETHODCALLTYPE FindSample(ULONG id, ULONGLONG time, LONG count, LONG mode,
                                               ULONGLONG* foundTime) = 0;
  // Slot 26. Moves a host measurement cursor (the host chooses which).
  virtual HRESULT STDMETHODCALLTYPE SetCursorTime(ULONGLONG time) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved27() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved28() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved29() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved30() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved31() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved32() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved33() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved34() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved35() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved36() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved37() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved38() = 0;
  // Slot 39. The control's state changed (view, layout, options); result
  // ignored.
  virtual HRESULT STDMETHODCALLTYPE NotifyStateChanged() = 0;
  // Slot 40. Opens a history reader for a signal; 0 on failure.
  virtual HRESULT STDMETHODCALLTYPE OpenHistory(ULONG id, HostHistoryReader* reader) = 0;
  // Slot 41. Moves a reader to a time (mode 6: the sample at or nearest).
  virtual HRESULT STDMETHODCALLTYPE SeekHistory(HostHistoryReader reader, ULONGLONG time,
                                                LONG mode, ULONGLONG* foundTime) = 0;
  // Slot 42. Next (+1) or previous (-1) sample; fails at either end.
  virtual HRESULT STDMETHODCALLTYPE StepHistory(HostHistoryReader reader, LONG direction,
                                                ULONGLONG* time) = 0;
  // Slot 43. Reads count (1) values at the reader's position.
  virtual HRESULT STDMETHODCALLTYPE GetHistoryValue(HostHistoryReader reader, LONG count,
                                                    double* value) = 0;
  // Slot 44. Closes a reader.
  virtual HRESULT STDMETHODCALLTYPE CloseHistory(HostHistoryReader reader) = 0;
};

MIDL_INTERFACE("7321DFFF-FFD8-4E7B-B6FE-D29E1CCE8DF8")
IHostSink2 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  // Slot 14. Current value of a text signal; indices as IHostSink slot 18;
  // the control passes 0 and -2 for the last two. Text freed by the control.
  virtual HRESULT STDMETHODCALLTYPE GetSignalTextValue(ULONG id, BSTR* text, LONG yIndex,
                                                       LONG xIndex, INT_PTR zero,
                                                       INT_PTR minusTwo) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
  // Slot 19. Not an HRESULT: nonzero allows the map choice and the signal
  // mapping, 0 forbids them.
  virtual LONG STDMETHODCALLTYPE IsConfigurationAllowed() = 0;
};

// Offered as connection points, never called: no slots are known.
MIDL_INTERFACE("91045925-9337-47F5-8EA9-19153E52ABB9")
IHostSink3 : public IUnknown {};

MIDL_INTERFACE("88FA5B33-5708-4341-AD01-666502F57AD3")
IHostSink4 : public IUnknown {};

MIDL_INTERFACE("F5BCC8B3-7CBC-4ABC-B458-41074133EE7D")
IHostSink5 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
  // Slot 8. Help request (help context id, WinHelp command); S_OK (exactly)
  // when the host showed the help.
  virtual HRESULT STDMETHODCALLTYPE ShowHelp(ULONG helpData, ULONG helpCommand) = 0;
};

MIDL_INTERFACE("61E43932-B653-427F-A5BB-002EDBB31750")
IHostSink6 : public IUnknown {};

MIDL_INTERFACE("20264BCA-436C-4535-A62C-FA76D731DB25")
IHostSink7 : public IUnknown {};

MIDL_INTERFACE("85324CE6-A54F-4D91-AA9B-E9E6A4A48BA3")
IHostSink8 : public IUnknown {
  // Slot 3. The control's cursor mode changed (popup command).
  virtual HRESULT STDMETHODCALLTYPE NotifyCursorModeChanged() = 0;
  // Slot 4. The signal's name of a kind (the control passes 1); freed by the
  // control.
  virtual HRESULT STDMETHODCALLTYPE GetSignalName(ULONG id, LONG kind, BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
  // Slot 6. A property text of a signal (codes 0x30018, 0x30021, 0x21);
  // negative when the host has none. Text freed by the control.
  virtual HRESULT STDMETHODCALLTYPE GetSignalProperty(ULONG id, ULONG propertyCode,
                                                      BSTR* text) = 0;
};

MIDL_INTERFACE("E5105134-9EAF-488B-993A-7A78B23EFA9A")
IHostSink9 : public IUnknown {};

MIDL_INTERFACE("82521DA2-5098-4CDF-B9DD-CD4754512F8A")
IHostSink10 : public IUnknown {};

MIDL_INTERFACE("D6219102-55CA-4CBB-BD28-3688CC0AA58B")
IHostSink11 : public IUnknown {
  // Slot 3. A message for the user (kind 2; the second argument is 0); the
  // text stays the caller's.
  virtual HRESULT STDMETHODCALLTYPE ShowMessage(LONG kind, INT_PTR zero, BSTR text) = 0;
};

MIDL_INTERFACE("0205C033-1EBC-4C01-8391-4C41B532F35C")
IHostSink12 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  // Slot 4. Binds a signal with two numbers of the caller (the graphic
  // objects pass 3 and 100); out host id and type; last argument 0.
  virtual HRESULT STDMETHODCALLTYPE BindSignalEx(BSTR name, BSTR bindingName, LONG a, LONG b,
                                                 ULONG* id, ULONG* type, INT_PTR zero) = 0;
  // Slot 5. Binds a signal under a binding name; out host id (for values and
  // texts) and type (for renaming and releasing); flag 0 as a rule.
  virtual HRESULT STDMETHODCALLTYPE BindSignal(BSTR name, BSTR bindingName, ULONG* id,
                                               ULONG* type, INT_PTR flag) = 0;
  // Slot 6. Ends a binding.
  virtual HRESULT STDMETHODCALLTYPE ReleaseSignal(ULONG id, ULONG type) = 0;
  // Slot 7. Relabels a binding; a nonzero new type replaces the type, 0
  // keeps it.
  virtual HRESULT STDMETHODCALLTYPE RenameBinding(ULONG type, BSTR bindingName,
                                                  ULONG* newType) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
  // Slot 9. Current value as text (freed by the control); last three 0.
  virtual HRESULT STDMETHODCALLTYPE GetValueText(ULONG id, ULONG type, BSTR* text,
                                                 INT_PTR zero1, INT_PTR zero2,
                                                 INT_PTR zero3) = 0;
  // Slot 10. Value at a time as text (mode 2 or 6); freed by the control.
  virtual HRESULT STDMETHODCALLTYPE GetValueTextAt(ULONG id, ULONG type, ULONGLONG time,
                                                   LONG mode, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  // Slot 14. Current value as a 32-bit integer (colours); last two 0.
  virtual HRESULT STDMETHODCALLTYPE GetValue(ULONG id, ULONG type, ULONG* value, INT_PTR zero1,
                                             INT_PTR zero2) = 0;
  // Slot 15. Value at a time (mode 2 or 6) as a 32-bit integer; last two 0.
  virtual HRESULT STDMETHODCALLTYPE GetValueAt(ULONG id, ULONG type, ULONGLONG time, LONG mode,
                                               ULONG* value, INT_PTR zero1, INT_PTR zero2) = 0;
  // Slot 16. The host's own dialog for a bound signal.
  virtual HRESULT STDMETHODCALLTYPE OpenSignalDialog(HWND parent, ULONG id, ULONG type) = 0;
  // Slots 17 and 18 bracket a signal assignment (argument 0; results
  // ignored).
  virtual HRESULT STDMETHODCALLTYPE EnterSignalMapping(INT_PTR zero) = 0;
  virtual HRESULT STDMETHODCALLTYPE LeaveSignalMapping(INT_PTR zero) = 0;
};

MIDL_INTERFACE("284E1AA2-7C8D-49CE-8F84-072C0BBED5F4")
IHostSink13 : public IUnknown {};

MIDL_INTERFACE("74C9AC59-E31D-4716-944E-93C5152672A7")
IHostSink14 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
  // Slot 4. The user pressed Escape in the control; result not used.
  virtual HRESULT STDMETHODCALLTYPE OnEscapeKey() = 0;
};

MIDL_INTERFACE("C9A6C046-3D15-4593-9BD7-320D74884130")
IHostDiagSink : public IUnknown {};

MIDL_INTERFACE("37ABA0FC-AA90-4FEA-9B8F-0502808D728D")
IHostTraceSink : public IUnknown {};

// Graphic-object events. keyFlags are the mouse message's key
// flags; x, y overlay client pixels.
MIDL_INTERFACE("C4EF00A7-9874-4296-881B-DB48D8B0B18A")
IHostFigraSink : public IUnknown {
  // Slot 3. The map's scale changed.
  virtual HRESULT STDMETHODCALLTYPE OnViewScaleChanged(double degreesPerPixel,
                                                       double metresPerPixel,
                                                       LONGLONG diagonalPixels) = 0;
  // Slots 4 to 8: pointer moved, left down, left up, right down, right up.
  virtual HRESULT STDMETHODCALLTYPE OnPointerMoved(FigraObjectHandle figraObject, ULONG keyFlags,
                                                   LONG x, LONG y) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLeftButtonDown(FigraObjectHandle figraObject, ULONG keyFlags,
                                                     LONG x, LONG y) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnLeftButtonUp(FigraObjectHandle figraObject, ULONG keyFlags,
                                                   LONG x, LONG y) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnRightButtonDown(FigraObjectHandle figraObject, ULONG keyFlags,
                                                      LONG x, LONG y) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnRightButtonUp(FigraObjectHandle figraObject, ULONG keyFlags,
                                                    LONG x, LONG y) = 0;
};

// __uuidof and the IID_ constants, from one list of numbers.
NAVREL_DEFINE_IID(IHostSink, 0x0002DA26, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
NAVREL_DEFINE_IID(IHostSink2, 0x7321DFFF, 0xFFD8, 0x4E7B, 0xB6, 0xFE, 0xD2, 0x9E, 0x1C, 0xCE, 0x8D, 0xF8)
NAVREL_DEFINE_IID(IHostSink3, 0x91045925, 0x9337, 0x47F5, 0x8E, 0xA9, 0x19, 0x15, 0x3E, 0x52, 0xAB, 0xB9)
NAVREL_DEFINE_IID(IHostSink4, 0x88FA5B33, 0x5708, 0x4341, 0xAD, 0x01, 0x66, 0x65, 0x02, 0xF5, 0x7A, 0xD3)
NAVREL_DEFINE_IID(IHostSink5, 0xF5BCC8B3, 0x7CBC, 0x4ABC, 0xB4, 0x58, 0x41, 0x07, 0x41, 0x33, 0xEE, 0x7D)
NAVREL_DEFINE_IID(IHostSink6, 0x61E43932, 0xB653, 0x427F, 0xA5, 0xBB, 0x00, 0x2E, 0xDB, 0xB3, 0x17, 0x50)
NAVREL_DEFINE_IID(IHostSink7, 0x20264BCA, 0x436C, 0x4535, 0xA6, 0x2C, 0xFA, 0x76, 0xD7, 0x31, 0xDB, 0x25)
NAVREL_DEFINE_IID(IHostSink8, 0x85324CE6, 0xA54F, 0x4D91, 0xAA, 0x9B, 0xE9, 0xE6, 0xA4, 0xA4, 0x8B, 0xA3)
NAVREL_DEFINE_IID(IHostSink9, 0xE5105134, 0x9EAF, 0x488B, 0x99, 0x3A, 0x7A, 0x78, 0xB2, 0x3E, 0xFA, 0x9A)
NAVREL_DEFINE_IID(IHostSink10, 0x82521DA2, 0x5098, 0x4CDF, 0xB9, 0xDD, 0xCD, 0x47, 0x54, 0x51, 0x2F, 0x8A)
NAVREL_DEFINE_IID(IHostSink11, 0xD6219102, 0x55CA, 0x4CBB, 0xBD, 0x28, 0x36, 0x88, 0xCC, 0x0A, 0xA5, 0x8B)
NAVREL_DEFINE_IID(IHostSink12, 0x0205C033, 0x1EBC, 0x4C01, 0x83, 0x91, 0x4C, 0x41, 0xB5, 0x32, 0xF3, 0x5C)
NAVREL_DEFINE_IID(IHostSink13, 0x284E1AA2, 0x7C8D, 0x49CE, 0x8F, 0x84, 0x07, 0x2C, 0x0B, 0xBE, 0xD5, 0xF4)
NAVREL_DEFINE_IID(IHostSink14, 0x74C9AC59, 0xE31D, 0x4716, 0x94, 0x4E, 0x93, 0xC5, 0x15, 0x26, 0x72, 0xA7)
NAVREL_DEFINE_IID(IHostDiagSink, 0xC9A6C046, 0x3D15, 0x4593, 0x9B, 0xD7, 0x32, 0x0D, 0x74, 0x88, 0x41, 0x30)
NAVREL_DEFINE_IID(IHostTraceSink, 0x37ABA0FC, 0xAA90, 0x4FEA, 0x9B, 0x8F, 0x05, 0x02, 0x80, 0x8D, 0x72, 0x8D)
NAVREL_DEFINE_IID(IHostFigraSink, 0xC4EF00A7, 0x9874, 0x4296, 0x88, 0x1B, 0xDB, 0x48, 0xD8, 0xB0, 0xB1, 0x8A)
