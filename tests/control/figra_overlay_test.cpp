// Graphic objects end to end: the control embedded in a real container,
// its map window a test back-end from the factory, the overlay over it, and
// graphic objects of several kinds in the control's display list. One paint
// of the overlay shows each object at the pixels its position and the map
// give, hovering an object inverts it, and a click on it reaches the host's
// graphic-object sink with that object (one beside it does not).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "figra/FigraKinds.h"
#include "figra/FigraObject.h"
#include "figra/IniFile.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndPainter.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/BmpFile.h"
#include "tests/support/EmbeddedControl.h"

class FigraOverlayTestAccess {
 public:
  static void SetMapType(CNavrelCtrl* ctrl, Maps::Map type) { ctrl->m_mapType = type; }
  static void SetDisplayList(CNavrelCtrl* ctrl, const std::vector<Figra::VFigraObject*>& list) {
    ctrl->m_displayList.RemoveAll();
    for (Figra::VFigraObject* object : list) ctrl->m_displayList.Add(object);
  }
};

namespace {

// A map of 1000 micro-degrees (0.001 degrees) per pixel, longitude to the
// right from 0, latitude up from 0 at the window's bottom.
class FigraMapWnd : public StubMapWnd {
 public:
  FigraMapWnd(IMapWndOwner* owner, const CString& directory) : StubMapWnd(owner, directory) {}
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    *x = longitude / 1000;
    *y = client.bottom - latitude / 1000;
  }
};

VMapWnd* MakeFigraMap(IMapWndOwner* owner, const CString& directory) {
  return new FigraMapWnd(owner, directory);
}

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kViolet = RGB(128, 0, 255);

// The longitude in degrees of overlay pixel column x (half a pixel in, so
// that truncating to micro-degrees cannot fall a pixel short).
std::string Lon(int x) { return std::to_string((x + 0.5) * 0.001); }

class FigraOverlayTest : public TestSupport::EmbeddedControlTest {
 protected:
  FigraOverlayTest() {
    options.width = 600;
    options.height = 400;
  }
  void SetUp() override {
    // The control makes its map windows through the factory: the test
    // back-end must be in place before it is embedded.
    saved = Maps::SetMapWndMaker(Maps::Bitmap, &MakeFigraMap);
    ASSERT_NO_FATAL_FAILURE(EmbeddedControlTest::SetUp());
    FigraOverlayTestAccess::SetMapType(ctrl, Maps::Bitmap);
    ASSERT_TRUE(ctrl->CreateMapWindow());
    ASSERT_NE(ctrl->GetOverlayHolder(), nullptr);
    RECT rc{};
    ::GetWindowRect(ctrl->GetMapWindow()->GetSafeHwnd(), &rc);
    ctrl->SetVisibleRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    RECT client{};
    ::GetClientRect(ctrl->GetMapWindow()->GetSafeHwnd(), &client);
    height = client.bottom;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    folder = temp;
    iniPath = folder + "navrel_figra_overlay_" + std::to_string(::GetCurrentProcessId()) + ".fgr";
    stripName = "navrel_figra_overlay_" + std::to_string(::GetCurrentProcessId()) + ".bmp";
    stripPath = folder + stripName;
    // Three frames of 10 x 10, red, green and blue; grey, the key, in the
    // top-left corner of each.
    TestSupport::WriteBmp(stripPath, 30, 10, [](int x, int y) {
      if (x % 10 < 2 && y < 2) return RGB(128, 128, 128);
      const COLORREF frames[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
      return frames[x / 10];
    });
  }
  void TearDown() override {
    if (ctrl) FigraOverlayTestAccess::SetDisplayList(ctrl, {});
    for (Figra::VFigraObject* object : objects) delete object;
    objects.clear();
    if (!iniPath.empty()) ::DeleteFileA(iniPath.c_str());
    if (!stripPath.empty()) ::DeleteFileA(stripPath.c_str());
    EmbeddedControlTest::TearDown();
    Maps::SetMapWndMaker(Maps::Bitmap, saved);
  }

  // The latitude in degrees of overlay pixel row y.
  std::string Lat(int y) const { return std::to_string((height - y + 0.5) * 0.001); }

  // A connected object of the control from INI lines.
  Figra::VFigraObject* Make(Figra::VFigraType type, const std::vector<std::string>& keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const std::string& key : keys) ini += key + "\r\n";
    FILE* file = std::fopen(iniPath.c_str(), "wb");
    if (!file) return nullptr;
    std::fwrite(ini.data(), 1, ini.size(), file);
    std::fclose(file);
    Figra::VFigraObject* object =
        Figra::CreateFigraObject(type, ctrl, ctrl, static_cast<int>(objects.size()),
                                 ("File.1/Object." + std::to_string(objects.size())).c_str());
    if (!object) return nullptr;
    objects.push_back(object);
    VIniFile reader(iniPath.c_str());
    object->LoadFromIni(reader, "FIGRA_OBJECT_1");
    // Pictures are found where the template reader would look: its folder.
    if (auto* bitmap = dynamic_cast<Figra::VFigraObjectBitmap*>(object)) {
      bitmap->SetImageFolder(folder.c_str());
    }
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    return object;
  }

  VLayeredWnd* Overlay() const { return ctrl->GetOverlayHolder()->GetOverlay(); }
  // The overlay picture's pixel as a COLORREF; transparent pixels read as
  // CLR_INVALID.
  COLORREF PixelAt(int x, int y) const {
    const VLayeredWndPainter& painter = Overlay()->GetPainter();
    const uint32_t* bits = painter.GetBits();
    if (!bits || x < 0 || y < 0 || x >= static_cast<int>(painter.GetWidth()) ||
        y >= static_cast<int>(painter.GetHeight())) {
      return CLR_INVALID;
    }
    const uint32_t v = bits[(painter.GetHeight() - 1 - y) * painter.GetWidth() + x];
    if ((v >> 24) == 0) return CLR_INVALID;
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Paint() { ctrl->RefreshTracksAndOverlay(); }
  // The object handles of the host's sink calls of that name.
  std::vector<std::string> SinkCalls(const std::string& name) const {
    std::vector<std::string> found;
    for (const Host::FakeHostCall& call : host->Calls()) {
      if (call.name == name) found.push_back(call.args);
    }
    return found;
  }
  static std::string Handle(const Figra::VFigraObject* object) {
    char text[32];
    std::snprintf(text, sizeof text, "object=0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    return text;
  }

  Maps::MapWndMaker saved = nullptr;
  int height = 0;
  std::string folder;
  std::string iniPath;
  std::string stripName;
  std::string stripPath;
  std::vector<Figra::VFigraObject*> objects;
};

// One object of a kind and where it must show.
struct Probe {
  Figra::VFigraObject* object;
  POINT inside;   // a pixel of its shape
  COLORREF colour;
  POINT outside;  // just beside it, where no object lies
};

TEST_F(FigraOverlayTest, ObjectsOfSeveralKindsShowWhereTheirPositionsLieAndAreClicked) {
  std::vector<Probe> probes;
  // A pixel square filled blue at (50, 50), size 20.
  probes.push_back({Make(3, {"X1=50", "Y1=50", "SIZE=20", "COLOR=16711680", "FillColor=16711680"}),
                    {50, 50}, kBlue, {62, 50}});
  // A world square of 24 pixels at the map position of pixel (150, 60).
  probes.push_back({Make(4, {"X1=" + Lon(150), "Y1=" + Lat(60), "SIZE=1", "SIZE_FIXED=24",
                             "IsGPS=1", "COLOR=40960", "FillColor=40960"}),
                    {150, 60}, kGreen, {150, 75}});
  // A world cross of 30 pixels at (250, 60), pen 3.
  probes.push_back({Make(2, {"X1=" + Lon(250), "Y1=" + Lat(60), "SIZE_FIXED=30", "IsGPS=1",
                             "PEN_WIDTH=3", "COLOR=33023"}),
                    {250, 60}, kOrange, {250, 68}});
  // A world pentagon of 30 pixels at (330, 60).
  probes.push_back({Make(3840, {"X1=" + Lon(330), "Y1=" + Lat(60), "SIZE_FIXED=30",
                                "COLOR=16711808", "FillColor=16711808"}),
                    {330, 70}, kViolet, {330, 90}});
  // A guide line of 40 pixels up from (50, 150), pen 1 drawn 2 wide.
  probes.push_back({Make(8, {"X1=" + Lon(50), "Y1=" + Lat(150), "VERTICAL_LINE=40",
                             "COLOR=16711680", "VALUE_TRANSPARENT=1", "FontSize=1"}),
                    {50, 130}, kBlue, {56, 130}});
  // A world segment from (40, 200) to (120, 200), pen 3.
  probes.push_back({Make(12, {"X1=" + Lon(40), "Y1=" + Lat(200), "X2=" + Lon(120),
                              "Y2=" + Lat(200), "PEN_WIDTH=3", "COLOR=33023"}),
                    {80, 200}, kOrange, {80, 205}});
  // A wire box between (140, 180) and (180, 220): its edges, not its inside.
  probes.push_back({Make(13, {"X1=" + Lon(140), "Y1=" + Lat(180), "X2=" + Lon(180),
                              "Y2=" + Lat(220), "PEN_WIDTH=2", "COLOR=40960"}),
                    {160, 180}, kGreen, {160, 200}});
  // A screen rectangle of 30 by 20 pixels at (230, 200), filled.
  probes.push_back({Make(36, {"X1=230", "Y1=200", "DimWidth=30", "DimHeight=20",
                              "COLOR=16711680", "FillColor=16711680"}),
                    {230, 200}, kBlue, {230, 213}});
  // A world ellipse of 0.04 by 0.02 degrees (40 by 20 pixels) at (310, 200).
  probes.push_back({Make(34, {"X1=" + Lon(310), "Y1=" + Lat(200), "DimWidth=0.04",
                              "DimHeight=0.02", "COLOR=16711808", "FillColor=16711808"}),
                    {310, 200}, kViolet, {310, 214}});
  // A polyline through (40, 260), (120, 280) and (200, 260), pen 3.
  probes.push_back({Make(32, {"XArray=" + Lon(40) + ";" + Lon(120) + ";" + Lon(200),
                              "YArray=" + Lat(260) + ";" + Lat(280) + ";" + Lat(260),
                              "NUMBER_OF_POINTS=3", "PEN_WIDTH=3", "COLOR=16711680"}),
                    {160, 270}, kBlue, {160, 264}});
  // A half circle of radius 0.03 degrees (30 pixels) about (450, 100), up
  // on the screen, with its radii: the line, not the inside.
  probes.push_back({Make(31, {"X1=" + Lon(450), "Y1=" + Lat(100), "RADIUS_DIVIDEND=0.03",
                              "PEN_WIDTH=3", "COLOR=33023"}),
                    {450, 70}, kOrange, {450, 85}});
  // The middle frame of the strip, centred on (450, 200); its key-coloured
  // corner is left out.
  probes.push_back({Make(9, {"X1=450", "Y1=200", "Bitmap_File=" + stripName, "Bitmap_Count=3",
                             "Bitmap_Index=1", "COLOR=8421504"}),
                    {450, 200}, RGB(0, 255, 0), {446, 196}});
  // A polynomial without coefficients: straight up from (520, 330) to the
  // latitude 50 pixels above it (its maximum distance is a latitude).
  probes.push_back({Make(30, {"X1=" + Lon(520), "Y1=" + Lat(330), "MAX_DISTANCE=" + Lat(280),
                              "NUMBER_OF_POINTS=10", "PEN_WIDTH=3", "COLOR=16711808"}),
                    {520, 305}, kViolet, {527, 305}});
  for (const Probe& p : probes) ASSERT_NE(p.object, nullptr);
  std::vector<Figra::VFigraObject*> list;
  for (const Probe& p : probes) list.push_back(p.object);
  FigraOverlayTestAccess::SetDisplayList(ctrl, list);

  Paint();
  ASSERT_TRUE(Overlay()->GetPainter().HasPickPicture());
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.object->GetType());
    EXPECT_EQ(PixelAt(p.inside.x, p.inside.y), p.colour);
    EXPECT_EQ(PixelAt(p.outside.x, p.outside.y), CLR_INVALID);
    EXPECT_EQ(Overlay()->HitTestFigraObject(p.inside), p.object);
    EXPECT_EQ(Overlay()->HitTestFigraObject(p.outside), nullptr);
  }

  // A click on each object reaches the host's sink with that object; one
  // beside it tells the host nothing.
  HWND overlay = Overlay()->GetSafeHwnd();
  ASSERT_NE(overlay, nullptr);
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.object->GetType());
    host->ClearCalls();
    ::SendMessageA(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.inside.x, p.inside.y));
    ::SendMessageA(overlay, WM_LBUTTONUP, 0, MAKELPARAM(p.inside.x, p.inside.y));
    const std::vector<std::string> down = SinkCalls("IHostFigraSink::OnLeftButtonDown");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].substr(0, down[0].find(' ')), Handle(p.object));
    EXPECT_EQ(SinkCalls("IHostFigraSink::OnLeftButtonUp").size(), 1u);
    host->ClearCalls();
    ::SendMessageA(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.outside.x, p.outside.y));
    EXPECT_TRUE(SinkCalls("IHostFigraSink::OnLeftButtonDown").empty());
  }
}

TEST_F(FigraOverlayTest, TheHoveredObjectIsDrawnInvertedAndTheFirstOfTheListLiesOnTop) {
  // Two filled squares overlapping at (100, 100): the first in the list is
  // drawn last and wins the pixel and the click.
  Figra::VFigraObject* top =
      Make(3, {"X1=100", "Y1=100", "SIZE=30", "COLOR=16711680", "FillColor=16711680"});
  Figra::VFigraObject* below =
      Make(3, {"X1=115", "Y1=100", "SIZE=30", "COLOR=40960", "FillColor=40960"});
  FigraOverlayTestAccess::SetDisplayList(ctrl, {top, below});
  Paint();
  EXPECT_EQ(PixelAt(105, 100), kBlue);
  EXPECT_EQ(PixelAt(125, 100), kGreen);
  EXPECT_EQ(Overlay()->HitTestFigraObject(POINT{105, 100}), top);
  EXPECT_EQ(Overlay()->HitTestFigraObject(POINT{125, 100}), below);

  // Moving the pointer over the lower one hovers it: the next paint draws
  // it in complemented colours, and the host hears of the move.
  host->ClearCalls();
  ::SendMessageA(Overlay()->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(125, 100));
  EXPECT_EQ(Overlay()->GetHovered(), below);
  Paint();
  EXPECT_EQ(PixelAt(125, 100), RGB(255, 95, 255));
  EXPECT_EQ(PixelAt(95, 100), kBlue);
  const std::vector<std::string> moves = SinkCalls("IHostFigraSink::OnPointerMoved");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves[0].substr(0, moves[0].find(' ')), Handle(below));
  ::ReleaseCapture();
}

}  // namespace
