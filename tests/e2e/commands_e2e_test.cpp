// The registered control in the test host, driven the way a measurement
// host uses its further interfaces: every slot of ITelmiraActiveX2 to
// ITelmiraActiveX9 reached by its number; the toolbar built from the
// command table, whose zoom and track buttons change what the saved
// configuration says; and printing the bitmap map with its marks into a
// DIB, where the marks lie at their scaled pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/run_fixture.h"
#include "host/MessagePump.h"
#include "tests/ui/canvas.h"

namespace {

using e2e::CallSlot;

// What an output holds before a call that must not write it.
constexpr ULONG kMarker = 0xDEADBEEF;

// One row per call. The function gets the interface and the slot number, sets up the outputs,
// checks them itself and hands back the result, which the loop compares with the expected one.
struct SlotCase {
  const char* method;
  const IID* iid;
  int slot;
  HRESULT expected;
  std::function<HRESULT(IUnknown*, int)> call;
};

// Hosts compiled elsewhere call these methods by their position in the interface, so reordering
// them would still compile here but break those hosts. Slots 0 to 2 belong to IUnknown, which is
// why the numbers start at 3. Several rows also fix what happens without a host: which outputs are
// written and which stay as they were.
TEST(FurtherInterfaceSlots, EverySlotAnswersByItsNumberWithoutAHost) {
  std::unique_ptr<Host::HostContainer> container;
  ASSERT_NO_FATAL_FAILURE(e2e::EmbedWithoutHost(container));

  const std::vector<SlotCase> cases = {
      {"GetProgID", &__uuidof(ITelmiraActiveX2), 3, S_OK,
       [](IUnknown* p, int s) {
         BSTR id = nullptr;
         const HRESULT hr = CallSlot(p, s, &id);
         EXPECT_STREQ(id, L"NAVREL.NavrelCtrl.100");
         // The string belongs to the caller once returned; SysFreeString also accepts the null
         // left by a failed call.
         SysFreeString(id);
         return hr;
       }},
      {"GetMinSize", &__uuidof(ITelmiraActiveX2), 4, S_OK,
       [](IUnknown* p, int s) {
         // Both start nonzero so that the zeros must come from the call. If only one were written,
         // the sum would still be 0xDEADBEEF.
         ULONG cx = kMarker, cy = kMarker;
         const HRESULT hr = CallSlot(p, s, &cx, &cy);
         EXPECT_EQ(cx + cy, 0u);
         return hr;
       }},
      {"GetMaxSize", &__uuidof(ITelmiraActiveX2), 5, S_OK,
       [](IUnknown* p, int s) {
         ULONG cx = 0, cy = 0;
         const HRESULT hr = CallSlot(p, s, &cx, &cy);
         // The largest value of a signed 32-bit number, which in practice means no upper limit.
         EXPECT_EQ(cx, 0x7fffffffu);
         EXPECT_EQ(cy, 0x7fffffffu);
         return hr;
       }},
      {"SetHostDirectory of kind 2", &__uuidof(ITelmiraActiveX3), 3, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, static_cast<BSTR>(nullptr), 2ul); }},
      {"GetCommandTable", &__uuidof(ITelmiraActiveX3), 4, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         ULONG bitmap = 0;
         const HRESULT hr = CallSlot(p, s, &v, &bitmap);
         EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
         EXPECT_EQ(bitmap, 8031u);
         // Frees the array together with its strings, which the call handed over.
         VariantClear(&v);
         return hr;
       }},
      {"GetCommandTable without out", &__uuidof(ITelmiraActiveX3), 4, E_POINTER,
       [](IUnknown* p, int s) { return CallSlot(p, s, static_cast<VARIANT*>(nullptr), static_cast<ULONG*>(nullptr)); }},
      {"OnSignalSelected without a host", &__uuidof(ITelmiraActiveX4), 3, S_OK,
       [](IUnknown* p, int s) {
         // Without a host the call succeeds but leaves this output alone, so a caller has to give
         // it a value beforehand.
         ULONG handled = kMarker;
         const HRESULT hr = CallSlot(p, s, 5ul, 0ul, &handled);
         EXPECT_EQ(handled, kMarker);
         return hr;
       }},
      {"GetCapabilities of 87 bytes", &__uuidof(ITelmiraActiveX4), 4, S_OK,
       [](IUnknown* p, int s) {
         // The buffer has 88 bytes but the call is told 87. The fill pattern shows that a record
         // one byte short is not filled at all, not even in part, although the result is S_OK.
         BYTE record[88];
         std::memset(record, 0xCC, sizeof record);
         const HRESULT hr = CallSlot(p, s, static_cast<void*>(record), 87ul);
         EXPECT_EQ(record[0], 0xCC) << "a short record stays as it was";
         return hr;
       }},
      {"GetSupportFlags", &__uuidof(ITelmiraActiveX4), 5, S_OK,
       [](IUnknown* p, int s) {
         ULONG flags = 0;
         const HRESULT hr = CallSlot(p, s, &flags);
         // 15 is the low four bits set together.
         EXPECT_EQ(flags, 15u);
         return hr;
       }},
      {"sixth operation", &__uuidof(ITelmiraActiveX4), 6, S_OK,
       [](IUnknown* p, int s) {
         ULONG value = kMarker;
         // Unlike the handled output of slot 3, this value is cleared by the call, which the
         // marker makes visible.
         const HRESULT hr = CallSlot(p, s, 1ul, &value);
         EXPECT_EQ(value, 0u);
         return hr;
       }},
      {"seventh operation", &__uuidof(ITelmiraActiveX4), 7, S_OK,
       [](IUnknown* p, int s) {
         ULONG value = kMarker;
         const HRESULT hr = CallSlot(p, s, 1ul, &value);
         EXPECT_EQ(value, 0u);
         return hr;
       }},
      {"PrintToDC into no context", &__uuidof(ITelmiraActiveX5), 3, E_POINTER,
       [](IUnknown* p, int s) {
         // A valid rectangle, so that the missing device context is the only reason left for
         // E_POINTER.
         RECT r{0, 0, 10, 10};
         return CallSlot(p, s, static_cast<HDC>(nullptr), &r);
       }},
      {"OnSignalChanged without a host", &__uuidof(ITelmiraActiveX6), 3, E_FAIL,
       [](IUnknown* p, int s) { return CallSlot(p, s, 1ul, 2ul); }},
      {"SetVisibleRect", &__uuidof(ITelmiraActiveX8), 3, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, 0l, 0l, 10l, 10l); }},
      {"CreateOptionPages", &__uuidof(ITelmiraActiveX9), 3, S_OK,
       [](IUnknown* p, int s) {
         VARIANT ids;
         VariantInit(&ids);
         ULONG start = 0;
         const HRESULT hr = CallSlot(p, s, &ids, &start);
         // The ids come as an array of unsigned integers, so a host must not read it as an array
         // of variants.
         EXPECT_EQ(ids.vt, VT_ARRAY | VT_UINT);
         EXPECT_EQ(start, 8206u) << "the track options without a map window";
         VariantClear(&ids);
         return hr;
       }},
      {"GetOptionPage of an unknown id", &__uuidof(ITelmiraActiveX9), 4, S_OK,
       [](IUnknown* p, int s) {
         // Starts as a pointer that is not null and must never be used. An unknown id answers S_OK
         // and sets it to null, so a host has to test the pointer and not just the result.
         IPropertyPage* page = reinterpret_cast<IPropertyPage*>(1);
         const HRESULT hr = CallSlot(p, s, 4711ul, &page);
         EXPECT_EQ(page, nullptr);
         return hr;
       }},
      {"CloseOptionPage of an unknown id", &__uuidof(ITelmiraActiveX9), 5, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, 4711ul); }},
      {"SetStartPageId", &__uuidof(ITelmiraActiveX9), 6, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, 0ul); }},
      {"OnColorSignalRemoved", &__uuidof(ITelmiraActiveX9), 7, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, 3l); }},
  };
  for (const SlotCase& c : cases) {
    IUnknown* itf = nullptr;
    // Asked for by each row's own interface, because slot numbers count from that interface's
    // table. It has to be fatal, as the call below goes through the pointer.
    ASSERT_EQ(container->Control()->QueryInterface(*c.iid, reinterpret_cast<void**>(&itf)), S_OK)
        << c.method;
    EXPECT_EQ(c.call(itf, c.slot), c.expected) << c.method << " in slot " << c.slot;
    itf->Release();
  }
  IUnknown* nine = nullptr;
  ASSERT_EQ(container->Control()->QueryInterface(__uuidof(ITelmiraActiveX9), reinterpret_cast<void**>(&nine)),
            S_OK);
  // These slots share one shape: a request and a string output. Without a host they succeed,
  // report in the request that there is no text and leave the string alone, so the string may be
  // read only when hasText is set.
  for (int slot : {8, 9, 15}) {
    TelmiraToolTipRequest request{0, kTelmiraToolTipSignalBinding, 1, 2, kMarker};
    // Not a real string, only a recognisable pointer; for that reason it is never freed.
    BSTR text = reinterpret_cast<BSTR>(0x77);
    EXPECT_EQ(CallSlot(nine, slot, &request, &text), S_OK) << slot;
    EXPECT_EQ(request.hasText, 0u) << slot;
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x77)) << slot;
  }
  // Called without arguments, which works only as long as these methods return before reading any.
  for (int slot : {10, 11, 12, 13, 14, 16, 18}) EXPECT_EQ(CallSlot(nine, slot), E_NOTIMPL) << slot;
  EXPECT_EQ(CallSlot(nine, 17, 1ull, static_cast<BSTR>(nullptr)), E_NOTIMPL);
  // Given back before the container closes, so that no reference of the test keeps the control
  // alive.
  nine->Release();

  EXPECT_EQ(container->Close(), S_OK);
  container.reset();
  // The module agrees to unload only when none of its objects is left, so a property page made by
  // CreateOptionPages and never released would show up here.
  EXPECT_EQ(e2e::ModuleCanUnloadNow(), S_OK) << "the pages made for the host went with the control";
}

// Adds two views of the running control: its configuration as a host would store it, and the
// toolbar's buttons by id.
class CommandsEndToEndTest : public e2e::RunFixture {
 protected:
  // Goes through SaveConfiguration, as a host does, and splits the lines into a map so that two
  // states can be compared key by key.
  std::map<std::string, std::string> Saved() {
    VARIANT saved;
    VariantInit(&saved);
    EXPECT_EQ(telmira->SaveConfiguration(&saved), S_OK);
    const e2e::Lines lines = e2e::ReadLinesVariant(saved);
    // Cleared only after the lines were copied out, since the variant owns the array they are read
    // from.
    VariantClear(&saved);
    return e2e::SplitLines(lines);
  }
  // Returns null for an id the toolbar lacks. The test looks the button up again after a command
  // so that it reads the current state.
  const Host::ToolbarButton* Button(UINT id) const {
    for (const Host::ToolbarButton& b : container->Toolbar()->Buttons())
      if (b.id == id) return &b;
    return nullptr;
  }
};

TEST_F(CommandsEndToEndTest, ToolbarButtonsFromTheCommandTableChangeTheSavedConfiguration) {
  Restore();
  HMODULE library = nullptr;
  // The command names and pictures come from the language module, so this call has to precede
  // BuildToolbar, which takes the module it returns.
  ASSERT_EQ(telmira->SetLanguage(1, &library), S_OK);
  ASSERT_NE(library, nullptr);
  ASSERT_EQ(container->BuildToolbar(library), S_OK);
  Host::HostToolbar* toolbar = container->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->HasPictures());
  std::vector<UINT> ids;
  for (const Host::ToolbarButton& b : toolbar->Buttons()) ids.push_back(b.id);
  // Compares order as well as content, because the toolbar must follow the sequence of the command
  // table.
  EXPECT_EQ(ids, (std::vector<UINT>{40027, 40004, 40003, 0, 40006, 40007, 40008, 0, 40010, 40011,
                                    40012, 40013}));
  ASSERT_NE(Button(40004), nullptr);
  EXPECT_EQ(Button(40004)->name, "ID_POPUP_TRACK");
  EXPECT_EQ(Button(40004)->image, 2);
  EXPECT_TRUE(Button(40004)->enabled);
  EXPECT_TRUE(Button(40004)->checked) << "tracks are shown";
  EXPECT_FALSE(Button(40003)->checked) << "the info pane is not";

  const std::map<std::string, std::string> before = Saved();
  ASSERT_EQ(before.at("DisplayTrack"), "1");
  // Drops the calls made while the track was restored, so that the count of 2 below covers the two
  // presses alone.
  host->ClearCalls();
  ASSERT_TRUE(toolbar->Press(40007));  // zoom in
  ASSERT_TRUE(toolbar->Press(40004));  // tracks off
  // Lets pending messages run before the host's calls and the button states are read.
  Host::PumpFor(50);
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 2u) << "the host learns of both";
  EXPECT_FALSE(Button(40004)->checked) << "the button follows the control";

  const std::map<std::string, std::string> after = Saved();
  EXPECT_EQ(after.at("DisplayTrack"), "0");
  EXPECT_NE(after.at("ZoomLevelNavrel"), before.at("ZoomLevelNavrel"));
  // Compared as numbers: as text, "10" would sort before "9".
  EXPECT_GT(std::stod(after.at("ScaleFactor")), std::stod(before.at("ScaleFactor")))
      << "the picture is drawn larger";
  // The three skipped keys belong to the two commands. Every other key saved before must have kept
  // its value, which catches a command that changes a setting in passing.
  for (const auto& [key, value] : before) {
    if (key == "DisplayTrack" || key == "ZoomLevelNavrel" || key == "ScaleFactor") continue;
    EXPECT_EQ(after.at(key), value) << key << " changed without a command for it";
  }
}

// What the host printed into a DIB, as a capture of 0x00RRGGBB pixels.
Host::Capture Printed(const UiTest::Canvas& canvas) {
  Host::Capture capture;
  capture.width = canvas.Width();
  capture.height = canvas.Height();
  // Row by row from the top, so pixel (x, y) ends up at index y * width + x.
  for (int y = 0; y < capture.height; ++y)
    for (int x = 0; x < capture.width; ++x) capture.pixels.push_back(e2e::CaptureColour(canvas.At(x, y)));
  return capture;
}

// Prints the same view at full and at half size and looks for the landmark, both vehicles and
// their tracks where the calibration puts them after scaling.
TEST_F(CommandsEndToEndTest, PrintingPutsTheMapAndItsMarksAtTheirScaledPixels) {
  constexpr int kSamples = 120;
  for (int i = 0; i < kSamples; ++i) Record(i);
  Restore();
  ASSERT_EQ(telmira->SetCursorMode(1), S_OK);
  // Puts the cursor on the last sample, 119, so the vehicles are expected at its position. The
  // track mark checked below belongs to sample 10, where no vehicle image covers it.
  ASSERT_EQ(telmira->SetCursorTime(1, e2e::SampleTime(kSamples - 1)), S_OK);
  ShowOverlay();
  Host::PumpFor(100);
  ITelmiraActiveX5* telmira5 = nullptr;
  ASSERT_EQ(container->Control()->QueryInterface(__uuidof(ITelmiraActiveX5), reinterpret_cast<void**>(&telmira5)),
            S_OK);
  const struct {
    const char* what;
    // Neither target starts at 0, so a print that ignored the rectangle's origin would put every
    // mark in the wrong place.
    RECT target;
    double scale;
  } cases[] = {
      {"one to one", {30, 20, 30 + e2e::kViewWidth, 20 + e2e::kViewHeight}, 1.0},
      {"half size", {50, 40, 50 + e2e::kViewWidth / 2, 40 + e2e::kViewHeight / 2}, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Black, so that an untouched pixel reads as 0; the checks outside the target rectangle depend
    // on it. The canvas has to be larger than both targets.
    UiTest::Canvas dib(500, 400, RGB(0, 0, 0));
    RECT target = c.target;
    ASSERT_EQ(telmira5->PrintToDC(dib.Dc(), &target), S_OK);
    const Host::Capture printed = Printed(dib);
    // Scales a pixel of the view, cuts off the fraction and then adds the target's origin. At half
    // size (101, 60) becomes (50, 30) and lands at (100, 70).
    auto scaled = [&](POINT p) {
      return POINT{c.target.left + static_cast<LONG>(p.x * c.scale),
                   c.target.top + static_cast<LONG>(p.y * c.scale)};
    };
    const POINT landmark = scaled(e2e::CalibratedClientPixel(e2e::kCalibration, e2e::kLandmarkLon,
                                                             e2e::kLandmarkLat));
    // One pixel of tolerance allows for the rounding of the scaled drawing; the vehicles and track
    // marks below get two.
    EXPECT_TRUE(e2e::HasColourNear(printed, landmark, 1, e2e::kLandmarkColour))
        << e2e::DescribeAround(printed, landmark, 3);
    for (const auto& [journey, colour] :
         {std::pair<const e2e::Journey*, COLORREF>{&e2e::kCarJourney, e2e::kCarColour},
          std::pair<const e2e::Journey*, COLORREF>{&e2e::kBikeJourney, e2e::kBikeColour}}) {
      const POINT at = scaled(journey->Pixel(kSamples - 1));
      EXPECT_TRUE(e2e::HasColourNear(printed, at, 2, colour)) << e2e::DescribeAround(printed, at, 4);
      // A track mark of the rebuilt track, away from the image.
      const POINT mark = scaled(journey->Pixel(10));
      EXPECT_TRUE(e2e::HasTrackMarkNear(printed, mark, 2)) << e2e::DescribeAround(printed, mark, 3);
    }
    // Nothing outside the host's rectangle.
    EXPECT_EQ(printed.At(c.target.left - 2, c.target.top + 5), 0u);
    EXPECT_EQ(printed.At(c.target.right + 1, c.target.bottom - 5), 0u);
    EXPECT_EQ(printed.At(c.target.left + 5, c.target.bottom + 1), 0u);
  }
  telmira5->Release();
}

}  // namespace

namespace {

// Other modules of the product family print through the module's exported
// scaling class: its constructor, destructor and assignment are exported
// under their C++ names, and a scope made through them maps and restores.
TEST(ExportedViewportScaling, ScopeMadeThroughTheExportsMapsAndRestores) {
  // Loaded by name like any other user of the module would do; each load is paired with the
  // FreeLibrary at the end.
  HMODULE module = LoadLibraryA("Navrel.OCX");
  ASSERT_NE(module, nullptr);
  using Ctor = void(*)(void*, HDC, int, const RECT*, const RECT*, bool);
  using Dtor = void(*)(void*);
  // C1 marks the complete constructor in the mangled name. The hand-written type passes the object
  // as first argument and both references as pointers, as the calling convention does. The step
  // through void* avoids a compiler warning about unrelated function types.
  auto ctor = reinterpret_cast<Ctor>(reinterpret_cast<void*>(
      GetProcAddress(module, "_ZN2Ui7Drawing16VViewportScalingC1EP5HDC__iRK7tagRECTS6_b")));
  auto dtor = reinterpret_cast<Dtor>(
      reinterpret_cast<void*>(GetProcAddress(module, "_ZN2Ui7Drawing16VViewportScalingD1Ev")));
  // Only looked up, not called: the assignment operator has to be there for other modules to link
  // against.
  EXPECT_NE(GetProcAddress(module, "_ZN2Ui7Drawing16VViewportScalingaSERKS1_"), nullptr);
  ASSERT_NE(ctor, nullptr);
  ASSERT_NE(dtor, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // Plain bytes in which the constructor builds the object. They must be at least as large as the
  // class and aligned for it, so this buffer has to grow if the class outgrows 32 bytes.
  alignas(8) unsigned char scope[32] = {};
  const RECT target{0, 0, 200, 150};
  // Twice the target in both directions. Isotropic mapping keeps the proportions, and with equal
  // ratios the logical corner (400, 300) meets the device corner (200, 150) exactly.
  const RECT logical{0, 0, 400, 300};
  ctor(scope, dc, MM_ISOTROPIC, &target, &logical, true);
  EXPECT_EQ(GetMapMode(dc), MM_ISOTROPIC);
  POINT corner{400, 300};
  LPtoDP(dc, &corner, 1);
  EXPECT_EQ(corner.x, 200);
  EXPECT_EQ(corner.y, 150);
  // Called by hand, since the compiler sees only bytes and would not destroy anything. It must run
  // while the context still exists, because it puts the mapping back there.
  dtor(scope);
  // MM_TEXT is the mode a new device context starts with, so this is the state from before the
  // scope.
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  DeleteDC(dc);
  FreeLibrary(module);
}

// The tooltip class and the visual-style holder are exported the same way:
// the members other modules call, under their C++ names.
TEST(ExportedUiClasses, TooltipAndVisualStyleMembersAreExported) {
  HMODULE module = LoadLibraryA("Navrel.OCX");
  ASSERT_NE(module, nullptr);
  for (const char* name : {
           "_ZN2Ui8Controls21VCustomMFCToolTipCtrlC1EPNS0_29ICustomMFCToolTipTextProviderE",
           "_ZN2Ui8Controls21VCustomMFCToolTipCtrlD1Ev",
           "_ZN2Ui8Controls21VCustomMFCToolTipCtrl8OnCreateEP16tagCREATESTRUCTA",
           "_ZN2Ui8Controls21VCustomMFCToolTipCtrl11OnDrawLabelEP5HDC__7tagRECTb",
           "_ZN2Ui5Theme8VUXTheme11GetInstanceEv",
           "_ZN2Ui5Theme8VUXTheme12LoadThemeLibEv",
       }) {
    // Checks only that each name resolves; nothing is called, so the test says nothing about
    // behaviour. The name in the message tells which export is gone.
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  FreeLibrary(module);
}

}  // namespace
