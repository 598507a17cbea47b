// ITelmiraActiveX2 to ITelmiraActiveX9 on the embedded control: identity and
// sizes, host directories, capabilities, signal picks, printing into a
// device context, signals that change their id, the option pages for the
// host's dialog, colour signals the host removes, tooltips, the slots
// without a function, and the answers to bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/TrackOptionsPropPage.h"
#include "embedded_control.h"
#include "maps/bitmap/OptionDlgTeleAtlas.h"
#include "overlay/LayeredWndHolder.h"
#include "tests/ui/canvas.h"

namespace {

using ControlTesting::EmbeddedControlTest;
using ControlTesting::RecordingMapWnd;

// Tests ask the embedded control for its interfaces as a container would, call them, and check the
// outcome through the control's own accessors, the map window's records or the fake host's call
// counts. Query hands out raw pointers and keeps their references in held, so a test does not
// release what it got that way; TearDown gives them back before the base fixture does its own
// work. Where a call needs a map window or a bound object, CreateMap or AddBoundMaster has to run
// first. Outputs are often preset to odd values such as 99 or 0xCC, so that a written result can
// be told from an untouched one.
class HostInterfacesTest : public EmbeddedControlTest {
 protected:
  template <class T>
  T* Query() {
    // A failed query is reported but does not end the test; itf then stays null and nothing is
    // added to held.
    T* itf = nullptr;
    EXPECT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&itf)),
              S_OK);
    // From here on held owns the reference that QueryInterface added.
    if (itf) held.push_back(itf);
    return itf;
  }
  void TearDown() override {
    // Released before the base TearDown, so that none of these references still counts when the
    // base fixture finishes with the control.
    for (IUnknown* itf : held) itf->Release();
    held.clear();
    EmbeddedControlTest::TearDown();
  }
  std::vector<IUnknown*> held;
};

TEST_F(HostInterfacesTest, EveryInterfaceAnswersButNoSeventhAndAllShareTheControlsIdentity) {
  IUnknown* identity = nullptr;
  // COM promises a stable address only for IID_IUnknown, so this pointer, and no other interface
  // pointer, can serve as the object's identity.
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  const IID* iids[] = {&__uuidof(ITelmiraActiveX), &__uuidof(ITelmiraActiveX2), &__uuidof(ITelmiraActiveX3),
                       &__uuidof(ITelmiraActiveX4), &__uuidof(ITelmiraActiveX5), &__uuidof(ITelmiraActiveX6),
                       &__uuidof(ITelmiraActiveX8), &__uuidof(ITelmiraActiveX9)};
  for (const IID* iid : iids) {
    IUnknown* part = nullptr;
    ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(*iid, reinterpret_cast<void**>(&part)), S_OK);
    // Asked through part and not through the control, so that each interface's own QueryInterface
    // has to lead back to the one identity.
    IUnknown* back = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, identity);
    back->Release();
    part->Release();
  }
  // The series has a gap where a seventh interface would be.
  const IID seventh = {0x6091FB23, 0x7E2A, 0x4DAA, {0xBB, 0xAE, 0x49, 0x4C, 0x4F, 0x65, 0xF2, 0x9E}};
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(ctrl->GetControllingUnknown()->QueryInterface(seventh, reinterpret_cast<void**>(&none)),
            E_NOINTERFACE);
  identity->Release();
}

TEST_F(HostInterfacesTest, IdentitySizesDirectoriesCapabilitiesAndFlags) {
  ITelmiraActiveX2* t2 = Query<ITelmiraActiveX2>();
  BSTR progId = nullptr;
  ASSERT_EQ(t2->GetProgID(&progId), S_OK);
  EXPECT_STREQ(progId, L"NAVREL.NavrelCtrl.100");
  // The caller owns the returned BSTR and frees it.
  SysFreeString(progId);
  // Starting from 5, the zeros below must have been written by GetMinSize itself.
  ULONG cx = 5, cy = 5;
  EXPECT_EQ(t2->GetMinSize(&cx, &cy), S_OK);
  EXPECT_EQ(cx, 0u);
  EXPECT_EQ(cy, 0u);
  EXPECT_EQ(t2->GetMaxSize(&cx, &cy), S_OK);
  EXPECT_EQ(cx, 0x7fffffffu);
  EXPECT_EQ(cy, 0x7fffffffu);
  EXPECT_EQ(t2->GetProgID(nullptr), E_POINTER);
  // One missing output is enough for E_POINTER, even with the other one valid.
  EXPECT_EQ(t2->GetMinSize(nullptr, &cy), E_POINTER);

  ITelmiraActiveX3* t3 = Query<ITelmiraActiveX3>();
  // Kinds 2 and 9 come last on purpose: both are accepted with S_OK, and if either landed in one
  // of the three directories read below, it would overwrite the value expected there.
  const struct {
    const wchar_t* path;
    ULONG kind;
  } directories[] = {{L"C:\\host0\\", 0}, {L"C:\\host1\\", 1}, {L"C:\\host3\\", 3},
                     {L"C:\\two\\", 2},   {L"C:\\nine\\", 9}};
  for (const auto& d : directories) {
    BSTR path = SysAllocString(d.path);
    EXPECT_EQ(t3->SetHostDirectory(path, d.kind), S_OK);
    // Freed before the directories are read back, so the control has to keep its own copy of the
    // text.
    SysFreeString(path);
  }
  EXPECT_STREQ(ctrl->GetHostDirectory(), "C:\\host0\\");
  EXPECT_STREQ(ctrl->GetHostDirectory1(), "C:\\host1\\");
  EXPECT_STREQ(ctrl->GetHostDirectory3(), "C:\\host3\\");
  EXPECT_EQ(t3->SetHostDirectory(nullptr, 3), S_OK);
  EXPECT_STREQ(ctrl->GetHostDirectory3(), "") << "a null path is an empty one";

  ITelmiraActiveX4* t4 = Query<ITelmiraActiveX4>();
  // 0 and 87 lie below the 88 bytes the record needs and must leave it untouched; 88 is the exact
  // size, and 96 shows that a larger size writes nothing more.
  for (ULONG size : {0ul, 87ul, 88ul, 96ul}) {
    BYTE record[96];
    // The filler marks bytes nobody wrote, so comparing the whole record finds a missing write as
    // well as a stray one.
    std::memset(record, 0xCC, sizeof record);
    EXPECT_EQ(t4->GetCapabilities(reinterpret_cast<TelmiraCapabilities*>(record), size), S_OK);
    BYTE expected[96];
    std::memset(expected, 0xCC, sizeof expected);
    if (size >= 88) {
      // Pairs of byte offset and value. Offsets not listed, such as 8, 10, 11 and 24 to 39, must
      // keep the filler even when the size is large enough.
      const BYTE written[][2] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1},  {6, 1},  {7, 1},
                                 {9, 1}, {12, 1}, {13, 0}, {14, 0}, {15, 0}, {16, 0x80}, {17, 0x20},
                                 {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {40, 1}, {41, 1}};
      for (const auto& w : written) expected[w[0]] = w[1];
    }
    EXPECT_EQ(std::memcmp(record, expected, sizeof record), 0) << "size " << size;
  }
  // A null record is accepted here, unlike the null outputs of GetSupportFlags and GetMinSize,
  // which give E_POINTER.
  EXPECT_EQ(t4->GetCapabilities(nullptr, 200), S_OK);
  ULONG value = 99;
  EXPECT_EQ(t4->GetSupportFlags(&value), S_OK);
  EXPECT_EQ(value, 15u);
  for (int slot : {6, 7}) {
    // Set again for each slot, so that each call has to write its own zero.
    value = 99;
    EXPECT_EQ(slot == 6 ? t4->QueryOption6(5, &value) : t4->QueryOption7(5, &value), S_OK);
    EXPECT_EQ(value, 0u) << slot;
  }
  EXPECT_EQ(t4->GetSupportFlags(nullptr), E_POINTER);
  // A pick while no colour kind waits: nothing handled, the host's value stays.
  ULONG handled = 42;
  // With 7 set, the pick still returns S_OK, but nothing is bound and handled keeps its 42.
  ctrl->SetPendingColorKind(7);
  EXPECT_EQ(t4->OnSignalSelected(lon, 0, &handled), S_OK);
  EXPECT_EQ(handled, 42u);
  // With kind 1 waiting, the same call binds the signal: handled becomes 1 and colour record 1
  // carries the name.
  ctrl->SetPendingColorKind(1);
  EXPECT_EQ(t4->OnSignalSelected(lon, 0, &handled), S_OK);
  EXPECT_EQ(handled, 1u);
  ASSERT_NE(ctrl->GetColorSignalRecord(1), nullptr);
  EXPECT_STREQ(ctrl->GetColorSignalRecord(1)->GetName(), "Lon");
  // The output is optional here: a null pointer still gives S_OK.
  EXPECT_EQ(t4->OnSignalSelected(lon, 0, nullptr), S_OK);
}

TEST_F(HostInterfacesTest, PrintingScalesTheMapIntoTheHostsRectangle) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  ITelmiraActiveX5* t5 = Query<ITelmiraActiveX5>();
  // Larger than the target on all sides and black at first, so that paint outside the target would
  // show.
  UiTest::Canvas canvas(420, 320, RGB(0, 0, 0));
  // The control is 400 x 300; printed into 200 x 150 at (10, 20).
  RECT target{10, 20, 210, 170};
  ASSERT_EQ(t5->PrintToDC(canvas.Dc(), &target), S_OK);
  EXPECT_EQ(map->prints, 1);
  const COLORREF printed = map->printColour;
  // Two points lie 2 pixels inside opposite corners and one is the middle: (10 + 210) / 2 = 110
  // and (20 + 170) / 2 = 95. Together they show that the map, halved in both directions, fills the
  // target.
  for (POINT p : {POINT{12, 22}, POINT{208, 168}, POINT{110, 95}})
    EXPECT_EQ(canvas.At(p.x, p.y), printed) << p.x << "," << p.y;
  // The first three lie just past the left, right and bottom edges. (300, 250) would be painted if
  // the map were printed at its full 400 x 300 from (10, 20).
  for (POINT p : {POINT{8, 22}, POINT{212, 100}, POINT{100, 172}, POINT{300, 250}})
    EXPECT_EQ(canvas.At(p.x, p.y), RGB(0, 0, 0)) << "outside the target " << p.x << "," << p.y;
  EXPECT_EQ(GetMapMode(canvas.Dc()), MM_TEXT) << "the host's context comes back as it was";

  // Bad arguments print nothing.
  RECT empty{10, 10, 10, 50};
  // Not null, so a plain null test lets it through; it has to be recognised as no device context,
  // which gives E_INVALIDARG and not E_POINTER.
  HDC notADc = reinterpret_cast<HDC>(static_cast<INT_PTR>(0x1234));
  const struct {
    HDC dc;
    RECT* rect;
    HRESULT expected;
  } bad[] = {{nullptr, &target, E_POINTER}, {canvas.Dc(), nullptr, E_POINTER},
             {canvas.Dc(), &empty, E_INVALIDARG}, {notADc, &target, E_INVALIDARG}};
  for (const auto& b : bad) EXPECT_EQ(t5->PrintToDC(b.dc, b.rect), b.expected);
  // Still the one print from the good call above.
  EXPECT_EQ(map->prints, 1);
}

TEST_F(HostInterfacesTest, MovingTheControlBringsTheOverlayBackOverTheMap) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(ctrl->GetOverlayHolder(), nullptr);
  RECT mapRect{};
  ::GetWindowRect(map->GetSafeHwnd(), &mapRect);
  // The host shows all of the control and more around it.
  ctrl->SetVisibleRect(mapRect.left - 100, mapRect.top - 100, mapRect.right - mapRect.left + 200,
                       mapRect.bottom - mapRect.top + 200);
  // The visible rectangle reaches 100 pixels past the map on each side, so an overlay shifted by
  // (30, 20) still lies wholly inside it. The check after SetOverlayRect makes sure the overlay
  // really was away before the message is sent.
  RECT aside = mapRect;
  ::OffsetRect(&aside, 30, 20);
  ctrl->SetOverlayRect(&aside, false);
  ASSERT_TRUE(::EqualRect(&ctrl->GetOverlayHolder()->GetRect(), &aside));
  // WM_MOVING passes a rectangle that its handler may change, so it gets a copy and mapRect stays
  // good for the comparison.
  RECT moving = mapRect;
  ::SendMessageA(ctrl->GetSafeHwnd(), WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&moving));
  const RECT now = ctrl->GetOverlayHolder()->GetRect();
  EXPECT_TRUE(::EqualRect(&now, &mapRect)) << now.left << "," << now.top;
}

TEST_F(HostInterfacesTest, AChangedSignalIdMovesTheBindingsOnce) {
  ASSERT_NE(CreateMap(), nullptr);
  ASSERT_NE(AddBoundMaster(), 0u);
  VGPSObject* master = ctrl->GetMasterObject();
  ITelmiraActiveX6* t6 = Query<ITelmiraActiveX6>();
  const ULONG moved = host->AddSignal(Host::FakeSignal("LonMoved"));
  // Both halves of the binding must follow: the handle becomes the new id, and the attribute text
  // is rebuilt with the new signal's name.
  EXPECT_EQ(t6->OnSignalChanged(lon, moved), S_OK);
  uint32_t handle = 0;
  ASSERT_TRUE(master->LookupSignalHandle("GPS_x", handle));
  EXPECT_EQ(handle, moved);
  EXPECT_STREQ(master->GetAttribute("GPS_x"), "short:LonMoved");

  // The new signal cannot be bound: the key keeps no id, its value "0".
  host->FailCall("IHostSink12::BindSignal", E_FAIL);
  const ULONG other = host->AddSignal(Host::FakeSignal("LatMoved"));
  EXPECT_EQ(t6->OnSignalChanged(lat, other), S_OK);
  ASSERT_TRUE(master->LookupSignalHandle("GPS_y", handle));
  // The lookup still succeeds with handle 0: the key stays known to the object, it is just not
  // bound.
  EXPECT_EQ(handle, 0u);
  EXPECT_STREQ(master->GetAttribute("GPS_y"), "0");
  host->ClearFailures();

  // The host cannot name the new signal: released, never released again.
  host->FailCall("IHostSink::GetSignalName", E_FAIL);
  // GPS_x has followed moved since the first step, so that is the old id to give here, not lon.
  EXPECT_EQ(t6->OnSignalChanged(moved, 4711), S_OK);
  ASSERT_TRUE(master->LookupSignalHandle("GPS_x", handle));
  EXPECT_EQ(handle, 0u);
  host->ClearFailures();
  // The host's own list of problems must be empty after all three changes, the two failed ones
  // included.
  EXPECT_EQ(host->Problems(), std::vector<std::string>());

  // Without the binding interfaces the call fails.
  connections.UnadviseAll();
  EXPECT_EQ(t6->OnSignalChanged(1, 2), E_FAIL);
}

TEST_F(HostInterfacesTest, OptionPagesForTheHostsDialogChooseTheirStartPage) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  constexpr ULONG kTrackId = 8206;
  constexpr ULONG kMapId = 8211;
  constexpr ULONG kFigraId = 8025;
  map->makePage = []() -> VOlePropertyPage* { return new VOptionDlgTeleAtlas(nullptr, false, false); };
  ITelmiraActiveX9* t9 = Query<ITelmiraActiveX9>();
  // 0 and 4711 name no page and fall back to the track page; an id that is in the list is taken as
  // it is. Each round makes the pages anew on the same control and must get the same three ids.
  const struct {
    ULONG wanted;
    ULONG start;
  } cases[] = {{0, kTrackId}, {kTrackId, kTrackId}, {kMapId, kMapId}, {kFigraId, kFigraId}, {4711, kTrackId}};
  for (const auto& c : cases) {
    // Even 4711 is accepted here; that it names no page shows only in the start id that
    // CreateOptionPages returns.
    EXPECT_EQ(t9->SetStartPageId(c.wanted), S_OK);
    VARIANT ids;
    VariantInit(&ids);
    ULONG start = 77;
    ASSERT_EQ(t9->CreateOptionPages(&ids, &start), S_OK) << c.wanted;
    EXPECT_EQ(start, c.start) << c.wanted;
    ASSERT_EQ(ids.vt, VT_ARRAY | VT_UINT);
    // Stays -1 if the bound cannot be read, and then the check below fails. An upper bound of 2
    // counted from 0 means three ids.
    LONG high = -1;
    SafeArrayGetUBound(ids.parray, 1, &high);
    // The graphic objects' configuration page comes last.
    ASSERT_EQ(high, 2);
    const ULONG expected[] = {kTrackId, kMapId, kFigraId};
    for (LONG i = 0; i <= high; ++i) {
      UINT id = 0;
      SafeArrayGetElement(ids.parray, &i, &id);
      EXPECT_EQ(id, expected[i]);
    }
    // The caller owns the array and frees it through the variant.
    VariantClear(&ids);
  }
  IPropertyPage* page = reinterpret_cast<IPropertyPage*>(1);
  EXPECT_EQ(t9->GetOptionPage(kTrackId, &page), S_OK);
  ASSERT_NE(page, nullptr);
  // A working page, without a reference of the caller's.
  PROPPAGEINFO info{};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  EXPECT_GT(info.size.cx, 0);
  // The page allocates these strings for the caller. CoTaskMemFree accepts null, so a string the
  // page left out needs no test.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  // An unknown id is no error, but the output is overwritten with null; a caller has to look at
  // the pointer and not just at the result.
  EXPECT_EQ(t9->GetOptionPage(12345, &page), S_OK);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(t9->GetOptionPage(kTrackId, nullptr), E_POINTER);
  EXPECT_EQ(t9->CloseOptionPage(12345), S_OK);

  // Missing outputs: nothing is made.
  const LONG before = AfxOleGetLockCount();
  VARIANT ids;
  VariantInit(&ids);
  ULONG start = 0;
  EXPECT_EQ(t9->CreateOptionPages(nullptr, &start), E_POINTER);
  EXPECT_EQ(t9->CreateOptionPages(&ids, nullptr), E_POINTER);
  EXPECT_EQ(ids.vt, VT_EMPTY);
  EXPECT_EQ(AfxOleGetLockCount(), before);
}

TEST_F(HostInterfacesTest, ClosingAPageCancelsItsColourSignalChanges) {
  ASSERT_NE(CreateMap(), nullptr);
  // Bound before the pages are made: this is the state that the cancel has to bring back.
  ASSERT_EQ(ctrl->SelectColorObjectSignal(0, "Lon", false), S_OK);
  ITelmiraActiveX9* t9 = Query<ITelmiraActiveX9>();
  VARIANT ids;
  VariantInit(&ids);
  ULONG start = 0;
  ASSERT_EQ(t9->CreateOptionPages(&ids, &start), S_OK);
  VariantClear(&ids);
  // No start page was asked for, so the track page is the start.
  ASSERT_EQ(start, 8206u);
  // While the host shows the page, the track colour follows another signal.
  ASSERT_EQ(ctrl->SelectColorObjectSignal(0, "Lat", false), S_OK);
  EXPECT_EQ(t9->CloseOptionPage(start), S_OK);
  ASSERT_NE(ctrl->GetColorSignalRecord(0), nullptr);
  EXPECT_STREQ(ctrl->GetColorSignalRecord(0)->GetName(), "Lon") << "the page's cancel bound it back";
  EXPECT_EQ(t9->CloseOptionPage(start), S_OK) << "closing twice changes nothing more";
  EXPECT_STREQ(ctrl->GetColorSignalRecord(0)->GetName(), "Lon");
  IPropertyPage* page = nullptr;
  EXPECT_EQ(t9->GetOptionPage(start, &page), S_OK);
  EXPECT_NE(page, nullptr) << "a closed page stays made";
}

TEST_F(HostInterfacesTest, RemovedColourSignalsGoWithoutCallingTheHost) {
  ITelmiraActiveX9* t9 = Query<ITelmiraActiveX9>();
  ASSERT_EQ(ctrl->SelectColorObjectSignal(0, "Lon", false), S_OK);
  ASSERT_EQ(ctrl->SelectColorObjectSignal(2, "Lat", false), S_OK);
  // Read now, because the record is gone after the removal.
  const uint32_t trackType = ctrl->GetColorSignalRecord(0)->GetType();
  // Drops the calls made by the two bindings, so that the count below covers the removal alone.
  host->ClearCalls();
  EXPECT_EQ(t9->OnColorSignalRemoved(static_cast<LONG>(trackType)), S_OK);
  EXPECT_EQ(ctrl->GetColorSignalRecord(0), nullptr);
  EXPECT_NE(ctrl->GetColorSignalRecord(2), nullptr) << "another type stays";
  EXPECT_STREQ(ctrl->GetTrackOptions().TrackColorSignal.name, "Lon") << "the name is remembered";
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 0u);
  // A type that matches no record is accepted too.
  EXPECT_EQ(t9->OnColorSignalRemoved(-5), S_OK);
  allowedLeaks.push_back("Lon");  // the host dropped it itself
}

TEST_F(HostInterfacesTest, TooltipsNameTheBindingAndTheUnusedSlotsTouchNothing) {
  ASSERT_NE(AddBoundMaster(), 0u);
  VGPSObject* master = ctrl->GetMasterObject();
  uint32_t type = 0;
  ASSERT_TRUE(master->LookupSignalId("GPS_x", type));
  ITelmiraActiveX9* t9 = Query<ITelmiraActiveX9>();
  using Slot = HRESULT (STDMETHODCALLTYPE ITelmiraActiveX9::*)(TelmiraToolTipRequest*, BSTR*);
  // The three slots must behave alike, so each goes through the same checks by way of a member
  // pointer.
  for (Slot slot : {&ITelmiraActiveX9::GetToolTipText, &ITelmiraActiveX9::GetToolTipText2,
                    &ITelmiraActiveX9::GetToolTipText3}) {
    // The last field is hasText. 77 is neither 0 nor 1, so an answer can be told from a field left
    // alone.
    TelmiraToolTipRequest request{0, kTelmiraToolTipSignalBinding, type, lon, 77};
    BSTR text = nullptr;
    ASSERT_EQ((t9->*slot)(&request, &text), S_OK);
    EXPECT_EQ(request.hasText, 1u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text).rfind(L"Car - ", 0), 0u) << "the object's name first";
    SysFreeString(text);

    request = {0, kTelmiraToolTipSignalBinding, type + 999, lon, 77};
    // A marker that is only compared. The call must leave it alone, since there is no text to hand
    // out, and it must not be freed.
    text = reinterpret_cast<BSTR>(0x99);
    ASSERT_EQ((t9->*slot)(&request, &text), S_OK);
    EXPECT_EQ(request.hasText, 0u) << "no binding of that type";
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x99));

    // This differs from an unknown type: there hasText is cleared to 0, while a request of another
    // kind keeps its 77.
    request = {0, 0x100032, type, lon, 77};
    ASSERT_EQ((t9->*slot)(&request, &text), S_OK);
    EXPECT_EQ(request.hasText, 77u) << "other kinds change nothing";
    EXPECT_EQ((t9->*slot)(nullptr, &text), E_POINTER);
    EXPECT_EQ((t9->*slot)(&request, nullptr), E_POINTER);
  }
  // A name far longer than any tooltip shows is cut.
  master->SetDisplayName(CString(std::string(5000, 'N').c_str()));
  TelmiraToolTipRequest request{0, kTelmiraToolTipSignalBinding, type, lon, 0};
  BSTR text = nullptr;
  ASSERT_EQ(t9->GetToolTipText(&request, &text), S_OK);
  ASSERT_NE(text, nullptr);
  // SysStringLen does not count the terminator, so the limit is 1024 characters of text.
  EXPECT_EQ(SysStringLen(text), 1024u);
  SysFreeString(text);

  EXPECT_EQ(t9->Reserved10(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved11(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved12(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved13(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved14(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved16(), E_NOTIMPL);
  EXPECT_EQ(t9->Reserved18(), E_NOTIMPL);
  // Compared and freed after the call, so the slot may neither change nor free the string it is
  // given.
  BSTR kept = SysAllocString(L"the host's");
  EXPECT_EQ(t9->Reserved17(1, kept), E_NOTIMPL);
  EXPECT_STREQ(kept, L"the host's");
  SysFreeString(kept);
}

}  // namespace
