// Vtable layout of the host callback interfaces and of the control's own host
// interfaces. A foreign host finds a method only by its slot number, so each
// method is called through the declared interface on an object whose vtable
// is a raw table of recorders (slot k records k), the way a host built with
// another compiler sees the object. The IIDs are checked against their
// registry form.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control/HostControlInterfaces.h"
#include "framework/HostInterfaces.h"

namespace {

// Must stay above the highest slot a test calls, which is 44 in IHostSink. A call through a slot
// past the end would jump to whatever lies behind the table.
constexpr int kMaxSlots = 64;

// An object laid out like a COM object: a vtable pointer first.
struct SlotRecorder {
  // Has to stay the first member: a call through an interface pointer loads the vtable address
  // from offset 0 of the object.
  void* const* vtable;
  std::vector<int> calls;
};

// On x64 the callee does not clean the stack, so one function per slot that
// takes only the object serves every signature.
template <int K>
HRESULT STDMETHODCALLTYPE RecordSlot(SlotRecorder* self) {
  // The caller passes its interface pointer as the hidden first argument. It is really the address
  // of the SlotRecorder, so self can be used directly; the other arguments are never looked at.
  self->calls.push_back(K);
  // A different non-zero value per slot, for example 0x1005 for slot 5, so the caller can tell
  // that the result came from this function and was passed through unchanged.
  return static_cast<HRESULT>(0x1000 + K);
}

// Expands the sequence 0, 1, 2 and so on into one RecordSlot instance per number, so that entry k
// of the array is the function that records k.
template <int... K>
constexpr std::array<void*, sizeof...(K)> MakeTable(std::integer_sequence<int, K...>) {
  return {reinterpret_cast<void*>(&RecordSlot<K>)...};
}

// One table serves the recorders of all tests. It has static storage, so the vtable pointers taken
// from it stay valid while the tests run.
const std::array<void*, kMaxSlots> kRecorderTable =
    MakeTable(std::make_integer_sequence<int, kMaxSlots>{});

// One expectation: the call to make, and the slot it must land in. The method name serves only the
// failure message.
template <class Itf>
struct SlotCase {
  const char* method;
  int slot;
  // A std::function rather than a plain function pointer, because many calls capture the test's
  // local output variables by reference. Those locals outlive the ExpectSlots call that uses them.
  std::function<HRESULT(Itf*)> call;
};

// Calls every case on a fresh recorder and checks that exactly the expected
// slot was reached, and that its result came back.
template <class Itf>
void ExpectSlots(const std::vector<SlotCase<Itf>>& cases) {
  for (const auto& c : cases) {
    // A new recorder for each case keeps calls limited to this one call, so a failure in one case
    // does not spill into the next.
    SlotRecorder recorder{kRecorderTable.data(), {}};
    // No Itf object exists here. The cast works because a virtual call needs nothing from the
    // object but its vtable pointer, so the interfaces may hold only virtual methods for this to
    // be a fair picture of them.
    Itf* itf = reinterpret_cast<Itf*>(&recorder);
    const HRESULT hr = c.call(itf);
    // The whole list is compared, not just its last entry, so a call that reached no slot or went
    // through two would fail as well.
    EXPECT_EQ(recorder.calls, std::vector<int>{c.slot}) << c.method;
    EXPECT_EQ(hr, static_cast<HRESULT>(0x1000 + c.slot)) << c.method;
  }
}

// For calls whose arguments are constants or namespace-scope names: the lambda captures nothing,
// so a call that needs a test's local variable is written out as a SlotCase by hand. The cast
// brings results of another type, such as the reference count of AddRef, to HRESULT for the
// comparison.
#define SLOT(itf, n, expr) \
  SlotCase<itf> { #expr, n, [](itf* p) { return static_cast<HRESULT>(p->expr); } }
// Pastes the number into the method name, so RESERVED(I, 3) calls Reserved3() and expects slot 3.
// The number must therefore be a literal, and a placeholder that drifts away from its name shows
// up as a failure.
#define RESERVED(itf, n) SLOT(itf, n, Reserved##n())

// A null of type BSTR at namespace scope, which the captureless lambdas of SLOT can use too.
BSTR const kNoText = nullptr;

// The one test that also calls the three IUnknown methods, in slots 0 to 2. They are the reason
// why the numbering in the other tests starts at 3.
TEST(HostInterfaceSlots, IHostSink) {
  ULONG id = 0, value = 0;
  LONG number = 0;
  double d = 0;
  LONGLONG ll = 0;
  ULONGLONG t = 0;
  BSTR text = nullptr;
  HostItemInfo info{};
  // Stays 0 for the whole test: OpenHistory ends in a recorder, which writes nothing through
  // &reader. The later history calls pass that 0 on, and no real history is touched.
  HostHistoryReader reader = 0;
  using I = IHostSink;
  // The list covers slots 0 to 44 without a gap, placeholders included. Adding, removing or moving
  // a declaration shifts what follows it, and the cases from that point on fail with the slot they
  // really reached.
  ExpectSlots<I>({
      SLOT(I, 0, QueryInterface(IID_IUnknown, nullptr)),
      SLOT(I, 1, AddRef()),
      SLOT(I, 2, Release()),
      RESERVED(I, 3),
      RESERVED(I, 4),
      {"GetSourceCount", 5, [&](I* p) { return p->GetSourceCount(16, &number); }},
      {"FindSource", 6, [&](I* p) { return p->FindSource(kNoText, -1234, &text, &id); }},
      RESERVED(I, 7),
      RESERVED(I, 8),
      {"GetSignalName", 9, [&](I* p) { return p->GetSignalName(1, &text); }},
      {"GetSignalText", 10, [&](I* p) { return p->GetSignalText(1, 16, &text, &number); }},
      {"GetItemInfo", 11, [&](I* p) { return p->GetItemInfo(1, &info); }},
      RESERVED(I, 12),
      RESERVED(I, 13),
      {"SelectSignal", 14, [&](I* p) { return p->SelectSignal(nullptr, kNoText, &value, 2); }},
      RESERVED(I, 15),
      RESERVED(I, 16),
      RESERVED(I, 17),
      {"GetSignalValue", 18, [&](I* p) { return p->GetSignalValue(1, &d, 0, 0); }},
      RESERVED(I, 19),
      {"GetSignalInteger", 20, [&](I* p) { return p->GetSignalInteger(1, &ll, 0, 0); }},
      RESERVED(I, 21),
      {"GetSignalValueAt", 22, [&](I* p) { return p->GetSignalValueAt(1, 5, 2, &d); }},
      RESERVED(I, 23),
      RESERVED(I, 24),
      {"FindSample", 25, [&](I* p) { return p->FindSample(1, 5, -1, 4, &t); }},
      {"SetCursorTime", 26, [&](I* p) { return p->SetCursorTime(5); }},
      RESERVED(I, 27), RESERVED(I, 28), RESERVED(I, 29), RESERVED(I, 30), RESERVED(I, 31),
      RESERVED(I, 32), RESERVED(I, 33), RESERVED(I, 34), RESERVED(I, 35), RESERVED(I, 36),
      RESERVED(I, 37), RESERVED(I, 38),
      {"NotifyStateChanged", 39, [&](I* p) { return p->NotifyStateChanged(); }},
      {"OpenHistory", 40, [&](I* p) { return p->OpenHistory(1, &reader); }},
      {"SeekHistory", 41, [&](I* p) { return p->SeekHistory(reader, 5, 6, &t); }},
      {"StepHistory", 42, [&](I* p) { return p->StepHistory(reader, 1, &t); }},
      {"GetHistoryValue", 43, [&](I* p) { return p->GetHistoryValue(reader, 1, &d); }},
      {"CloseHistory", 44, [&](I* p) { return p->CloseHistory(reader); }},
  });
}

// Each of these interfaces counts its own methods from slot 3, so the same number means a
// different method in each.
TEST(HostInterfaceSlots, IHostSink2And5And8And11And14) {
  BSTR text = nullptr;
  // The placeholders hold the distance: without the eleven in slots 3 to 13, GetSignalTextValue
  // would move from 14 to 3 and a host would run the wrong method.
  ExpectSlots<IHostSink2>({
      RESERVED(IHostSink2, 3), RESERVED(IHostSink2, 4), RESERVED(IHostSink2, 5),
      RESERVED(IHostSink2, 6), RESERVED(IHostSink2, 7), RESERVED(IHostSink2, 8),
      RESERVED(IHostSink2, 9), RESERVED(IHostSink2, 10), RESERVED(IHostSink2, 11),
      RESERVED(IHostSink2, 12), RESERVED(IHostSink2, 13),
      {"GetSignalTextValue", 14,
       [&](IHostSink2* p) { return p->GetSignalTextValue(1, &text, 0, 0, 0, -2); }},
      RESERVED(IHostSink2, 15), RESERVED(IHostSink2, 16), RESERVED(IHostSink2, 17),
      RESERVED(IHostSink2, 18),
      SLOT(IHostSink2, 19, IsConfigurationAllowed()),
  });
  ExpectSlots<IHostSink5>({
      RESERVED(IHostSink5, 3), RESERVED(IHostSink5, 4), RESERVED(IHostSink5, 5),
      RESERVED(IHostSink5, 6), RESERVED(IHostSink5, 7),
      SLOT(IHostSink5, 8, ShowHelp(1511, 1)),
  });
  // GetSignalName sits in slot 4 here and takes three arguments, while the method of that name in
  // IHostSink sits in slot 9 and takes two.
  ExpectSlots<IHostSink8>({
      SLOT(IHostSink8, 3, NotifyCursorModeChanged()),
      {"GetSignalName", 4, [&](IHostSink8* p) { return p->GetSignalName(1, 1, &text); }},
      RESERVED(IHostSink8, 5),
      {"GetSignalProperty", 6,
       [&](IHostSink8* p) { return p->GetSignalProperty(1, 0x30018, &text); }},
  });
  ExpectSlots<IHostSink11>({SLOT(IHostSink11, 3, ShowMessage(2, 0, kNoText))});
  ExpectSlots<IHostSink14>({RESERVED(IHostSink14, 3), SLOT(IHostSink14, 4, OnEscapeKey())});
}

// BindSignalEx comes before BindSignal, in slots 4 and 5. Swapping the two declarations would
// still compile for every caller, so only the slot check reveals it.
TEST(HostInterfaceSlots, IHostSink12) {
  ULONG id = 0, type = 0, value = 0;
  BSTR text = nullptr;
  using I = IHostSink12;
  ExpectSlots<I>({
      RESERVED(I, 3),
      {"BindSignalEx", 4,
       [&](I* p) { return p->BindSignalEx(kNoText, kNoText, 3, 100, &id, &type, 0); }},
      {"BindSignal", 5, [&](I* p) { return p->BindSignal(kNoText, kNoText, &id, &type, 0); }},
      SLOT(I, 6, ReleaseSignal(1, 2)),
      {"RenameBinding", 7, [&](I* p) { return p->RenameBinding(2, kNoText, &type); }},
      RESERVED(I, 8),
      {"GetValueText", 9, [&](I* p) { return p->GetValueText(1, 2, &text, 0, 0, 0); }},
      {"GetValueTextAt", 10, [&](I* p) { return p->GetValueTextAt(1, 2, 5, 2, &text); }},
      RESERVED(I, 11), RESERVED(I, 12), RESERVED(I, 13),
      {"GetValue", 14, [&](I* p) { return p->GetValue(1, 2, &value, 0, 0); }},
      {"GetValueAt", 15, [&](I* p) { return p->GetValueAt(1, 2, 5, 6, &value, 0, 0); }},
      SLOT(I, 16, OpenSignalDialog(nullptr, 1, 2)),
      SLOT(I, 17, EnterSignalMapping(0)),
      SLOT(I, 18, LeaveSignalMapping(0)),
  });
}

// OnViewScaleChanged starts with two doubles. On x64 they travel in floating-point registers while
// the object pointer stays in the first integer register, so the recorder still finds its object.
TEST(HostInterfaceSlots, IHostFigraSink) {
  using I = IHostFigraSink;
  ExpectSlots<I>({
      SLOT(I, 3, OnViewScaleChanged(1e-5, 1.1, 1200)),
      SLOT(I, 4, OnPointerMoved(7, 0, 10, 20)),
      SLOT(I, 5, OnLeftButtonDown(7, 1, 10, 20)),
      SLOT(I, 6, OnLeftButtonUp(7, 0, 10, 20)),
      SLOT(I, 7, OnRightButtonDown(7, 2, 10, 20)),
      SLOT(I, 8, OnRightButtonUp(7, 0, 10, 20)),
  });
}

// The methods named NoOperation, in slots 14, 16 and 20, count like the others: dropping one would
// move the methods after it down by one.
TEST(ControlInterfaceSlots, ITelmiraActiveX) {
  BSTR text = nullptr;
  // Empty, and passed by value to LoadConfiguration and SetGpsObjectConfiguration. On x64 an
  // argument of this size is handed over as the address of a caller's copy, so the recorder has
  // nothing to clean up.
  VARIANT v{};
  ULONG u = 0;
  ULONGLONG t = 0;
  HMODULE module = nullptr;
  using I = ITelmiraActiveX;
  ExpectSlots<I>({
      {"GetTitle", 3, [&](I* p) { return p->GetTitle(&text); }},
      {"SaveConfiguration", 4, [&](I* p) { return p->SaveConfiguration(&v); }},
      {"LoadConfiguration", 5, [&](I* p) { return p->LoadConfiguration(v); }},
      {"GetGpsObjectConfiguration", 6, [&](I* p) { return p->GetGpsObjectConfiguration(&v); }},
      {"SetGpsObjectConfiguration", 7, [&](I* p) { return p->SetGpsObjectConfiguration(v); }},
      {"GetToolbarCommands", 8, [&](I* p) { return p->GetToolbarCommands(&v, &u); }},
      {"GetContextMenu", 9, [&](I* p) { return p->GetContextMenu(&v); }},
      RESERVED(I, 10),
      {"SetLanguage", 11, [&](I* p) { return p->SetLanguage(49, &module); }},
      SLOT(I, 12, CreateMapWindow()),
      SLOT(I, 13, Initialize()),
      SLOT(I, 14, NoOperation14()),
      SLOT(I, 15, OnMeasurementStart()),
      SLOT(I, 16, NoOperation16()),
      SLOT(I, 17, OnMeasurementStop()),
      SLOT(I, 18, CanCaptureMap()),
      SLOT(I, 19, OnNewData(5)),
      SLOT(I, 20, NoOperation20()),
      {"GetInterfaceVersion", 21, [&](I* p) { return p->GetInterfaceVersion(&u); }},
      {"GetCursorMode", 22, [&](I* p) { return p->GetCursorMode(&u); }},
      SLOT(I, 23, SetCursorMode(1)),
      {"GetCursorTime", 24, [&](I* p) { return p->GetCursorTime(1, &t); }},
      SLOT(I, 25, SetCursorTime(1, 5)),
      SLOT(I, 26, OnSignalRemoved(3)),
      SLOT(I, 27, ReleaseResources()),
  });
}

// As with the host's smaller interfaces, each one here starts again at slot 3.
TEST(ControlInterfaceSlots, ITelmiraActiveX2To8) {
  BSTR text = nullptr;
  VARIANT v{};
  ULONG a = 0, b = 0;
  TelmiraCapabilities caps{};
  RECT rect{};
  HWND windows[1] = {nullptr};
  ExpectSlots<ITelmiraActiveX2>({
      {"GetProgID", 3, [&](ITelmiraActiveX2* p) { return p->GetProgID(&text); }},
      {"GetMinSize", 4, [&](ITelmiraActiveX2* p) { return p->GetMinSize(&a, &b); }},
      {"GetMaxSize", 5, [&](ITelmiraActiveX2* p) { return p->GetMaxSize(&a, &b); }},
  });
  ExpectSlots<ITelmiraActiveX3>({
      SLOT(ITelmiraActiveX3, 3, SetHostDirectory(kNoText, 0)),
      {"GetCommandTable", 4, [&](ITelmiraActiveX3* p) { return p->GetCommandTable(&v, &a); }},
  });
  // QueryOption6 and QueryOption7 carry their slot numbers in their names, and their signatures
  // are alike, so a swap would go unnoticed by the compiler.
  ExpectSlots<ITelmiraActiveX4>({
      {"OnSignalSelected", 3, [&](ITelmiraActiveX4* p) { return p->OnSignalSelected(1, 0, &a); }},
      {"GetCapabilities", 4,
       [&](ITelmiraActiveX4* p) { return p->GetCapabilities(&caps, sizeof caps); }},
      {"GetSupportFlags", 5, [&](ITelmiraActiveX4* p) { return p->GetSupportFlags(&a); }},
      {"QueryOption6", 6, [&](ITelmiraActiveX4* p) { return p->QueryOption6(0, &a); }},
      {"QueryOption7", 7, [&](ITelmiraActiveX4* p) { return p->QueryOption7(0, &a); }},
  });
  ExpectSlots<ITelmiraActiveX5>({
      {"PrintToDC", 3, [&](ITelmiraActiveX5* p) { return p->PrintToDC(nullptr, &rect); }},
  });
  ExpectSlots<ITelmiraActiveX6>({SLOT(ITelmiraActiveX6, 3, OnSignalChanged(1, 2))});
  // The context value needs more than 32 bits, so it is passed as a 64-bit argument. Only the slot
  // is checked; the recorder drops the value.
  ExpectSlots<ITelmiraActiveX8>({
      SLOT(ITelmiraActiveX8, 3, SetVisibleRect(0, 0, 10, 10)),
      {"SetOverlappingWindows", 4,
       [&](ITelmiraActiveX8* p) { return p->SetOverlappingWindows(windows[0], 1); }},
      {"AddGpsObject", 5, [&](ITelmiraActiveX8* p) { return p->AddGpsObject(v, 0, &a); }},
      SLOT(ITelmiraActiveX8, 6, RemoveGpsObject(4)),
      SLOT(ITelmiraActiveX8, 7, SetHostContext(0x123456789ULL)),
  });
}

// GetToolTipText, GetToolTipText2 and GetToolTipText3 take the same arguments and differ only by
// slot: 8, 9 and 15. Reserved17 takes two arguments, so it goes through SLOT, as RESERVED would
// call it with none.
TEST(ControlInterfaceSlots, ITelmiraActiveX9) {
  VARIANT v{};
  ULONG a = 0;
  IPropertyPage* page = nullptr;
  TelmiraToolTipRequest request{};
  BSTR text = nullptr;
  using I = ITelmiraActiveX9;
  ExpectSlots<I>({
      {"CreateOptionPages", 3, [&](I* p) { return p->CreateOptionPages(&v, &a); }},
      {"GetOptionPage", 4, [&](I* p) { return p->GetOptionPage(1, &page); }},
      SLOT(I, 5, CloseOptionPage(1)),
      SLOT(I, 6, SetStartPageId(1)),
      SLOT(I, 7, OnColorSignalRemoved(2)),
      {"GetToolTipText", 8, [&](I* p) { return p->GetToolTipText(&request, &text); }},
      {"GetToolTipText2", 9, [&](I* p) { return p->GetToolTipText2(&request, &text); }},
      RESERVED(I, 10), RESERVED(I, 11), RESERVED(I, 12), RESERVED(I, 13), RESERVED(I, 14),
      {"GetToolTipText3", 15, [&](I* p) { return p->GetToolTipText3(&request, &text); }},
      RESERVED(I, 16),
      SLOT(I, 17, Reserved17(1, kNoText)),
      RESERVED(I, 18),
  });
}

// Slots 14 to 21 read parameters and 22 to 29 write them. Several signatures repeat, such as those
// of GetParameterText, GetParameterString and GetParameterString2 in slots 14, 15 and 20, so the
// compiler cannot notice an exchange.
TEST(ControlInterfaceSlots, IFigra) {
  // Eight elements because GetViewExtents takes eight output pointers, d to d + 7. The other calls
  // reuse the first ones.
  double d[8] = {};
  VARIANT v{};
  FigraObjectHandle handle = 0;
  BSTR text = nullptr;
  LONG n = 0;
  using I = IFigra;
  ExpectSlots<I>({
      SLOT(I, 3, SetHostPath(L"C:\\", 0)),
      SLOT(I, 4, RunMapCommand(1)),
      {"GetViewExtents", 5,
       [&](I* p) { return p->GetViewExtents(d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6, d + 7); }},
      SLOT(I, 6, ShowPosition(11.5, 48.1)),
      {"GetTemplateList", 7, [&](I* p) { return p->GetTemplateList(&v); }},
      {"CreateObject", 8, [&](I* p) { return p->CreateObject(1, 0, &handle, &text); }},
      SLOT(I, 9, DeleteObject(7)),
      {"GetParameterList", 10, [&](I* p) { return p->GetParameterList(1, &v); }},
      SLOT(I, 11, SetFollowedObject(7)),
      SLOT(I, 12, ShowObject(7)),
      SLOT(I, 13, SetSelectedObject(7)),
      {"GetParameterText", 14, [&](I* p) { return p->GetParameterText(7, 1, &text); }},
      {"GetParameterString", 15, [&](I* p) { return p->GetParameterString(7, 1, &text); }},
      {"GetParameterInt", 16, [&](I* p) { return p->GetParameterInt(7, 1, &n); }},
      {"GetParameterDouble", 17, [&](I* p) { return p->GetParameterDouble(7, 1, d); }},
      {"GetParameterConfig", 18, [&](I* p) { return p->GetParameterConfig(7, 1, &text); }},
      {"GetParameterDoubleEx", 19,
       [&](I* p) { return p->GetParameterDoubleEx(7, 1, d, d + 1, d + 2); }},
      {"GetParameterString2", 20, [&](I* p) { return p->GetParameterString2(7, 1, &text); }},
      {"GetParameterArray", 21,
       [&](I* p) { return p->GetParameterArray(7, 1, &text, d, d + 1); }},
      SLOT(I, 22, SetParameterFromText(7, 1, L"1")),
      SLOT(I, 23, SetParameterText(7, 1, L"1")),
      SLOT(I, 24, SetParameterInt(7, 1, 1)),
      SLOT(I, 25, SetParameterDouble(7, 1, 1.0)),
      {"SetParameterConfig", 26,
       [&](I* p) { return p->SetParameterConfig(7, 1, L"1", 1, 0, &text); }},
      SLOT(I, 27, SetParameterDoubleEx(7, 1, 1.0, 1.0, 0.0)),
      SLOT(I, 28, SetParameterText2(7, 1, L"1")),
      SLOT(I, 29, SetParameterArray(7, 1, L"1;2", 1.0, 0.0)),
  });
}

// Holds a reference to the declared constant, so the comparison reads the very IID that the
// program uses.
struct IidCase {
  const char* name;
  const IID& iid;
  const wchar_t* text;
};

TEST(InterfaceIds, MatchTheirRegistryForm) {
  // IHostSink and ITelmiraActiveX have the same text, so their shared IID does not tell which of
  // the two is meant. ITelmiraActiveX3 and ITelmiraActiveX4 differ in the last digit only, C
  // against D, which is easy to misread when editing.
  const IidCase cases[] = {
      {"IHostSink", IID_IHostSink, L"{0002DA26-0000-0000-C000-000000000046}"},
      {"IHostSink2", IID_IHostSink2, L"{7321DFFF-FFD8-4E7B-B6FE-D29E1CCE8DF8}"},
      {"IHostSink3", IID_IHostSink3, L"{91045925-9337-47F5-8EA9-19153E52ABB9}"},
      {"IHostSink4", IID_IHostSink4, L"{88FA5B33-5708-4341-AD01-666502F57AD3}"},
      {"IHostSink5", IID_IHostSink5, L"{F5BCC8B3-7CBC-4ABC-B458-41074133EE7D}"},
      {"IHostSink6", IID_IHostSink6, L"{61E43932-B653-427F-A5BB-002EDBB31750}"},
      {"IHostSink7", IID_IHostSink7, L"{20264BCA-436C-4535-A62C-FA76D731DB25}"},
      {"IHostSink8", IID_IHostSink8, L"{85324CE6-A54F-4D91-AA9B-E9E6A4A48BA3}"},
      {"IHostSink9", IID_IHostSink9, L"{E5105134-9EAF-488B-993A-7A78B23EFA9A}"},
      {"IHostSink10", IID_IHostSink10, L"{82521DA2-5098-4CDF-B9DD-CD4754512F8A}"},
      {"IHostSink11", IID_IHostSink11, L"{D6219102-55CA-4CBB-BD28-3688CC0AA58B}"},
      {"IHostSink12", IID_IHostSink12, L"{0205C033-1EBC-4C01-8391-4C41B532F35C}"},
      {"IHostSink13", IID_IHostSink13, L"{284E1AA2-7C8D-49CE-8F84-072C0BBED5F4}"},
      {"IHostSink14", IID_IHostSink14, L"{74C9AC59-E31D-4716-944E-93C5152672A7}"},
      {"IHostDiagSink", IID_IHostDiagSink, L"{C9A6C046-3D15-4593-9BD7-320D74884130}"},
      {"IHostTraceSink", IID_IHostTraceSink, L"{37ABA0FC-AA90-4FEA-9B8F-0502808D728D}"},
      {"IHostFigraSink", IID_IHostFigraSink, L"{C4EF00A7-9874-4296-881B-DB48D8B0B18A}"},
      {"ITelmiraActiveX", IID_ITelmiraActiveX, L"{0002DA26-0000-0000-C000-000000000046}"},
      {"ITelmiraActiveX2", IID_ITelmiraActiveX2, L"{C26099B6-DCB3-4AF0-A127-A1F4DFC05F74}"},
      {"ITelmiraActiveX3", IID_ITelmiraActiveX3, L"{6091FB23-7E2A-4DAA-BBAE-494C4F65F29C}"},
      {"ITelmiraActiveX4", IID_ITelmiraActiveX4, L"{6091FB23-7E2A-4DAA-BBAE-494C4F65F29D}"},
      {"ITelmiraActiveX5", IID_ITelmiraActiveX5, L"{BF1209EC-5ACE-4A0D-B0D7-A1FB00B570AE}"},
      {"ITelmiraActiveX6", IID_ITelmiraActiveX6, L"{18C93B5C-FEF2-4DCF-8B27-34DAAC96CB9E}"},
      {"ITelmiraActiveX8", IID_ITelmiraActiveX8, L"{520174C2-5868-4E4E-8AB0-56E1B253ECD8}"},
      {"ITelmiraActiveX9", IID_ITelmiraActiveX9, L"{42653FC5-09B7-47FE-93C9-61EBBF50692F}"},
      {"IFigra", IID_IFigra, L"{95AF42C1-97BA-4391-8CCC-64FC577426E8}"},
  };
  for (const auto& c : cases) {
    IID expected{};
    // Stops the test if a text does not parse: comparing with an IID that was never filled in
    // would say nothing about the constant.
    ASSERT_EQ(IIDFromString(c.text, &expected), S_OK) << c.name;
    EXPECT_TRUE(IsEqualIID(c.iid, expected)) << c.name;
  }
  // __uuidof must give the same numbers as the IID_ constants.
  EXPECT_TRUE(IsEqualIID(__uuidof(IHostSink12), IID_IHostSink12));
  EXPECT_TRUE(IsEqualIID(__uuidof(IFigra), IID_IFigra));
  // Pins the shared IID of the host's and the control's main interface, so giving either one a new
  // number fails here as well as in the table.
  EXPECT_TRUE(IsEqualIID(__uuidof(ITelmiraActiveX), __uuidof(IHostSink)));
}

}  // namespace
