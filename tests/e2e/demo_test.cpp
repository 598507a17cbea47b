// The demo run end to end: navrel-host.exe embeds the registered control,
// restores the bundled configuration, plays a stretch of the bundled
// recording as a live measurement and saves a screenshot. In the picture
// every object's image mark lies at the pixel that the map's calibration
// gives for its last position, and its track shows exactly the points the
// track granularity and the track size leave: the newest ones are marked,
// the one before them is gone. The info pane lies left of the map with a row
// per object that shows its name.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control/HostControlInterfaces.h"
#include "e2e/module_fixture.h"
#include "e2e/run_fixture.h"
#include "e2e/text_probe.h"
#include "host/HostScript.h"
#include "host/fakes/FakeHost.h"
#include "host/fakes/RecordingFile.h"

namespace {

constexpr int kWidth = 1240;  // the host's client area: the info pane and the whole map
constexpr int kHeight = 768;
constexpr double kPlayedSeconds = 60.0;
constexpr int kTolerance = 2;  // pixels around an expected position
constexpr LONG kGraphicRowHeight = 37;  // an info row of a graphic object without custom values

// The demo data beside this source file, as a Windows path.
std::string DemoDirectory() {
  std::string path = __FILE__;
  for (char& ch : path) {
    if (ch == '/') ch = '\\';
  }
  const size_t e2e = path.rfind("\\tests\\e2e\\");
  if (e2e == std::string::npos) return {};
  path = path.substr(0, e2e) + "\\demo";
  // A source path from the Unix side lies on Wine's drive of the root.
  return path[0] == '\\' ? "Z:" + path : path;
}

std::string BinDirectory() {
  const std::string module = e2e::ModulePath();
  return module.substr(0, module.find_last_of('\\') + 1);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

bool LoadPicture(const std::string& path, Picture* out) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool ok = false;
  {
    const std::wstring wide(path.begin(), path.end());
    Gdiplus::Bitmap bitmap(wide.c_str());
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    if (bitmap.GetLastStatus() == Gdiplus::Ok && all.Width > 0 &&
        bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) == Gdiplus::Ok) {
      out->width = all.Width;
      out->height = all.Height;
      out->pixels.resize(static_cast<size_t>(all.Width) * static_cast<size_t>(all.Height));
      for (int y = 0; y < all.Height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            static_cast<ptrdiff_t>(y) * data.Stride);
        for (int x = 0; x < all.Width; ++x) {
          out->pixels[static_cast<size_t>(y) * static_cast<size_t>(all.Width) + static_cast<size_t>(x)] =
              row[x] & 0xFFFFFFu;
        }
      }
      bitmap.UnlockBits(&data);
      ok = true;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return ok;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// Whether a pixel of the colour lies within kTolerance of (x, y).
bool ColourAround(const Picture& p, int x, int y, uint32_t rgb) {
  for (int dy = -kTolerance; dy <= kTolerance; ++dy) {
    for (int dx = -kTolerance; dx <= kTolerance; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height && Near(p.At(px, py), rgb, 12)) return true;
    }
  }
  return false;
}

uint32_t RgbOfColorref(long colorref) {
  const auto c = static_cast<uint32_t>(colorref);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A graphic object's setting in a template or mapping file.
double FigraSetting(const std::string& file, int object, const char* key) {
  char text[64] = {};
  const std::string section = "FIGRA_OBJECT_" + std::to_string(object);
  GetPrivateProfileStringA(section.c_str(), key, "nan", text, sizeof text, file.c_str());
  return std::strtod(text, nullptr);
}

// key=value lines of a text file; for "GPSObj_n=key=value" the key is
// "GPSObj_n=key".
std::map<std::string, std::string> ReadSettings(const std::string& path) {
  std::map<std::string, std::string> settings;
  std::string text;
  if (!Host::ReadTextFile(path, &text)) return settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.rfind('=');
    if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return settings;
}

long Number(const std::map<std::string, std::string>& settings, const std::string& key) {
  auto it = settings.find(key);
  return it == settings.end() ? -1 : std::strtol(it->second.c_str(), nullptr, 10);
}

// The map's view as the configuration sets it up: the configured centre at
// the centre of the map window, the calibration's pixels per degree times the
// zoom factor.
struct View {
  double x1, y1, lon1, lat1, sx, sy, zoom;
  double lonCentre, latCentre;
  POINT screenCentre{kWidth / 2, kHeight / 2};  // of the map window, in the picture

  POINT Pixel(int32_t lonMicro, int32_t latMicro) const {
    const double cx = x1 + (lonCentre - lon1) * sx;
    const double cy = y1 + (latCentre - lat1) * sy;
    const double x = screenCentre.x + ((x1 + (lonMicro / 1e6 - lon1) * sx) - cx) * zoom;
    const double y = screenCentre.y + ((y1 + (latMicro / 1e6 - lat1) * sy) - cy) * zoom;
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  }
};

// The host's layout file beside the screenshot: named windows of the
// control and their places in the picture.
std::map<std::string, RECT> ReadLayout(const std::string& path) {
  std::map<std::string, RECT> windows;
  std::string text;
  if (!Host::ReadTextFile(path, &text)) return windows;
  std::istringstream lines(text);
  std::string name;
  int id = 0;
  RECT r{};
  while (lines >> name >> id >> r.left >> r.top >> r.right >> r.bottom) windows[name] = r;
  return windows;
}

View ViewOf(const std::string& mcal, const std::map<std::string, std::string>& config) {
  auto read = [&](const char* key) {
    return static_cast<double>(GetPrivateProfileIntA("CALIBRATION", key, 1, mcal.c_str()));
  };
  View v{};
  v.x1 = read("X1");
  v.y1 = read("Y1");
  v.lat1 = read("Latitude1") / 1e6;
  v.lon1 = read("Longitude1") / 1e6;
  v.sx = (read("X2") - v.x1) / (read("Longitude2") / 1e6 - v.lon1);
  v.sy = (read("Y2") - v.y1) / (read("Latitude2") / 1e6 - v.lat1);
  v.zoom = Number(config, "ZoomLevelNavrel") / 10.0;
  v.lonCentre = Number(config, "XCoordinate") / 1e6;
  v.latCentre = Number(config, "YCoordinate") / 1e6;
  return v;
}

int32_t Micro(double degrees) { return static_cast<int32_t>(std::trunc(degrees * 1e6)); }

// The rows that a live track keeps from the played ones: the first, then
// each that lies more than g after the last kept one, stepping on at least
// g at a time; the newest trackSize of them.
std::vector<size_t> AcceptedRows(const std::vector<int64_t>& times, size_t played, int64_t g) {
  std::vector<size_t> accepted;
  size_t i = 0;
  int64_t last = 0;
  bool any = false;
  while (i < played) {
    if (!any || times[i] - last > g) {
      accepted.push_back(i);
      last = times[i];
      any = true;
    }
    size_t j = i + 1;
    while (j < played && times[j] - times[i] < g) ++j;
    if (j >= played) break;
    i = j;
  }
  return accepted;
}

// Runs the host program; what it prints goes to output.
int RunHost(const std::string& arguments, std::string* output) {
  std::string cmd = "\"" + BinDirectory() + "navrel-host.exe\" " + arguments;
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  const std::string outFile = BinDirectory() + "demo_test_" + std::to_string(GetCurrentProcessId()) + ".out";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!started) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    TerminateProcess(pi.hProcess, 99);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (output) Host::ReadTextFile(outFile, output);
  DeleteFileA(outFile.c_str());
  return static_cast<int>(code);
}

// The height the host reported for its toolbar ("toolbar: N commands, H
// pixels high"); -1 when it reported none.
int ToolbarHeight(const std::string& output) {
  const size_t at = output.find("toolbar: ");
  if (at == std::string::npos) return -1;
  const size_t comma = output.find(", ", at);
  return comma == std::string::npos ? -1 : std::atoi(output.c_str() + comma + 2);
}

struct DemoObject {
  std::string name;
  int columnX = -1, columnY = -1;
  uint32_t imageColour = 0;  // the centre of its cell in the image strip
};

TEST(DemoRecording, ReadsRowsAndNamesTheLineOfEachFault) {
  Host::Recording r;
  std::string error;
  ASSERT_TRUE(Host::ParseRecording("# demo\ntime_s,A.x,A.y\n\n1.0,10.5,-2\r\n1.1,1e-3,50.0000001\n", &r,
                                   &error))
      << error;
  EXPECT_EQ(r.signals, (std::vector<std::string>{"A.x", "A.y"}));
  EXPECT_EQ(r.times, (std::vector<int64_t>{1000000000, 1100000000}));
  EXPECT_EQ(r.Column("A.y"), 1);
  EXPECT_EQ(r.Column("A.z"), -1);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(r.rows[1][0], 0.001);
  EXPECT_DOUBLE_EQ(r.rows[1][1], 50.0000001);

  const struct {
    const char* text;
    const char* error;
  } faults[] = {
      {"", "line 0: no header line"},
      {"time_s\n", "line 1: a header of time and signal columns is needed"},
      {"time_s,a,,b\n", "line 1: empty signal name"},
      {"time_s,a,a\n1,2,3\n", "line 1: signal \"a\" appears twice"},
      {"time_s,a\n", "line 1: no samples"},
      {"time_s,a\n1,2\n1,3\n", "line 3: times must grow from row to row"},
      {"time_s,a\n1,2,3\n", "line 2: expected 2 columns, found 3"},
      {"time_s,a\n-1,2\n", "line 2: not a time in seconds: \"-1\""},
      {"time_s,a\n1,nan\n", "line 2: not a number: \"nan\""},
      {"time_s,a\n1,2x\n", "line 2: not a number: \"2x\""},
      {"time_s,a\n1,\n", "line 2: not a number: \"\""},
  };
  for (const auto& f : faults) {
    Host::Recording kept;
    kept.signals = {"untouched"};
    error.clear();
    EXPECT_FALSE(Host::ParseRecording(f.text, &kept, &error)) << f.text;
    EXPECT_EQ(error, f.error) << f.text;
    EXPECT_EQ(kept.signals, std::vector<std::string>{"untouched"}) << f.text;
  }
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The set-up commands of the demo run in process: the control comes back
// with the bundled settings, the bitmap map and the four objects bound to
// the recording's signals; commands given wrong arguments or files fail
// with the usage or command code and change nothing.
TEST(Demo, SetUpRestoresTheBundledConfiguration) {
  const std::string dir = DemoDirectory();
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  Host::Recording recording;
  std::string error;
  ASSERT_TRUE(Host::LoadRecording(dir + "\\recording.csv", &recording, &error)) << error;

  Host::FakeHost* fake = Host::FakeHost::Create();
  {
    Host::HostOptions options;
    options.width = 1024;
    options.height = 768;
    options.frameless = true;
    Host::HostSession session(options, stdout, stderr);
    ASSERT_EQ(session.Container().Create(), S_OK);
    ASSERT_EQ(session.Container().Embed("NAVREL.NavrelCtrl.110"), S_OK);
    ASSERT_EQ(Host::AdviseFakeHostOnAll(session.Container().Control(), fake, session.Connections()), 17);
    // The graphic objects name the signals by the recording's device.
    Host::RecordingPlayer player(fake, recording, "Demo");

    Host::HostScript script;
    auto run = [&](const std::string& text) {
      std::vector<Host::HostCommand> commands;
      std::string why;
      EXPECT_TRUE(script.Parse(text, "test", &commands, &why)) << why;
      return script.Run(session, commands);
    };
    const struct {
      const char* command;
      int code;
    } faults[] = {
        {"load-config", Host::kExitUsage},
        {"load-config Z:\\no\\such\\configuration.txt", Host::kExitUsage},
        {"gps-config a b", Host::kExitUsage},
        {"create-map now", Host::kExitUsage},
        {"language", Host::kExitUsage},
        {"language English", Host::kExitUsage},
        {"host-directory Z:\\no\\such\\folder", Host::kExitCommandFailed},
    };
    for (const auto& f : faults) EXPECT_EQ(run(f.command), f.code) << f.command;

    EXPECT_EQ(run("language 1\nhost-directory \"" + dir + "\"\nload-config configuration.txt\n"
                  "gps-config gps-objects.txt\ncreate-map\ninitialize\nvisible-rect\n"),
              Host::kExitOk);
    // The host directory reaches the control; the process stays where it was.
    char now[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STREQ(now, saved);

    Host::ComRef<ITelmiraActiveX> telmira;
    ASSERT_EQ(session.Container().QueryControl(IID_ITelmiraActiveX, telmira), S_OK);
    EXPECT_EQ(telmira->CanCaptureMap(), S_OK) << "the bitmap map is up";
    VARIANT saved_config;
    VariantInit(&saved_config);
    ASSERT_EQ(telmira->SaveConfiguration(&saved_config), S_OK);
    const std::vector<std::string> config = e2e::ReadLinesVariant(saved_config);
    VariantClear(&saved_config);
    for (const char* line : {"Map=2", "TrackSize=20", "TrackGranularity=1950", "MarkType=3",
                             "MapWindowAutoScroll=0", "ZoomLevelNavrel=10", "ScaleFactor=1.000000"}) {
      EXPECT_TRUE(Contains(config, line)) << line << " in " << testing::PrintToString(config);
    }
    VARIANT objects;
    VariantInit(&objects);
    ASSERT_EQ(telmira->GetGpsObjectConfiguration(&objects), S_OK);
    const std::vector<std::string> lines = e2e::ReadLinesVariant(objects);
    VariantClear(&objects);
    for (const char* line : {"GPSObj_1=GPS_x=Bus.Longitude", "GPSObj_2=GPS_y=Taxi.Latitude",
                             "GPSObj_3=DisplayName=Cyclist", "GPSObj_4=GPS_course=Boat.Course",
                             "GPSObj_4=Image_Index=3", "GPSObj_1=Master=1"}) {
      EXPECT_TRUE(Contains(lines, line)) << line << " in " << testing::PrintToString(lines);
    }
    EXPECT_FALSE(Contains(lines, "GPSObj_5=DisplayName=Boat"));
    EXPECT_TRUE(fake->Problems().empty()) << testing::PrintToString(fake->Problems());
  }
  SetCurrentDirectoryA(saved);
  fake->Release();
}

TEST(Demo, MarksAndTracksLieAtTheCalibratedPixels) {
  const std::string dir = DemoDirectory();
  ASSERT_FALSE(dir.empty()) << __FILE__;
  const auto config = ReadSettings(dir + "\\configuration.txt");
  const auto objects = ReadSettings(dir + "\\gps-objects.txt");
  Host::Recording recording;
  std::string error;
  ASSERT_TRUE(Host::LoadRecording(dir + "\\recording.csv", &recording, &error)) << error;
  Picture strip;
  ASSERT_TRUE(LoadPicture(dir + "\\marks.bmp", &strip));
  View view = ViewOf(dir + "\\" + config.at("DataFile") + ".mcal", config);
  ASSERT_TRUE(std::isfinite(view.sx) && std::isfinite(view.sy) && view.zoom > 0);

  std::vector<DemoObject> demo;
  for (int n = 1; objects.count("GPSObj_" + std::to_string(n) + "=GPS_x"); ++n) {
    const std::string prefix = "GPSObj_" + std::to_string(n) + "=";
    DemoObject o;
    o.name = objects.at(prefix + "DisplayName");
    o.columnX = recording.Column(objects.at(prefix + "GPS_x"));
    o.columnY = recording.Column(objects.at(prefix + "GPS_y"));
    const long count = Number(objects, prefix + "Image_Count");
    const long index = Number(objects, prefix + "Image_Index");
    ASSERT_TRUE(o.columnX >= 0 && o.columnY >= 0 && count > 0 && index >= 0 && index < count) << o.name;
    const int cell = strip.width / static_cast<int>(count);
    o.imageColour = strip.At(cell * static_cast<int>(index) + cell / 2, strip.height / 2);
    demo.push_back(o);
  }
  ASSERT_GE(demo.size(), 2u);

  const std::string shot = BinDirectory() + "demo_test_" + std::to_string(GetCurrentProcessId()) + ".png";
  DeleteFileA(shot.c_str());
  std::ostringstream args;
  args << "--demo \"" << dir << "\" --frameless --toolbar --size " << kWidth << "x" << kHeight
       << " --play " << kPlayedSeconds << " --screenshot \"" << shot << "\"";
  std::string output;
  ASSERT_EQ(RunHost(args.str(), &output), 0) << args.str() << "\n" << output;
  // The toolbar of the run's twelve toolbar entries (ten commands) lies
  // over the map.
  EXPECT_NE(output.find("toolbar: 10 commands"), std::string::npos) << output;
  EXPECT_EQ(output.find("no pictures"), std::string::npos) << output;
  const int top = ToolbarHeight(output);
  ASSERT_GT(top, 10) << output;
  ASSERT_LT(top, 60) << output;
  Picture picture;
  ASSERT_TRUE(LoadPicture(shot, &picture)) << shot;
  DeleteFileA(shot.c_str());
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight + top) << "the window grew by the toolbar";
  const std::map<std::string, RECT> layout = ReadLayout(shot + ".layout.txt");
  DeleteFileA((shot + ".layout.txt").c_str());
  ASSERT_TRUE(layout.count("InfoWnd") && layout.count("MapWnd")) << "the info pane is on";

  // The pane: the info column at the left with its configured width, the
  // map filling the rest; each object's row shows its name.
  const RECT info = layout.at("InfoWnd");
  const RECT map = layout.at("MapWnd");
  EXPECT_LE(info.left, 6);
  EXPECT_LE(info.top, top + 6);
  EXPECT_EQ(info.right - info.left, Number(config, "DisplayInfoWidth"));
  EXPECT_GE(info.bottom, top + kHeight - 6);
  EXPECT_GE(map.left, info.right);
  EXPECT_LE(map.left - info.right, 11);
  EXPECT_GE(map.right, kWidth - 2);
  view.screenCentre = POINT{map.left + (map.right - map.left) / 2, map.top + (map.bottom - map.top) / 2};
  {
    HFONT bold = e2e::InfoFont(true);
    const int rowHeight = e2e::InfoGpsRowHeight();
    for (size_t k = 0; k < demo.size(); ++k) {
      // After the five header buttons, 5 px below the row's top.
      const POINT title{info.left + 87, info.top + static_cast<LONG>(k) * rowHeight + 5};
      std::string why;
      EXPECT_TRUE(e2e::ShowsText(picture, title, demo[k].name, bold, 2, &why)) << why;
    }
    // Below them a row per graphic object, the reverse of the order they
    // are drawn in (by PRIORITY, then number): the mapping file's three and
    // the host's instance of the module's template.
    const char* const graphicRows[] = {"Boat", "Bus zone", "Taxi to cyclist", "Cyclist marker"};
    const LONG firstGraphicRow = info.top + static_cast<LONG>(demo.size()) * rowHeight;
    for (size_t j = 0; j < std::size(graphicRows); ++j) {
      const POINT title{info.left + 39, firstGraphicRow + static_cast<LONG>(j) * kGraphicRowHeight + 4};
      std::string why;
      EXPECT_TRUE(e2e::ShowsText(picture, title, graphicRows[j], bold, 2, &why)) << graphicRows[j] << ": " << why;
    }
    DeleteObject(bold);
  }

  // The rows that were played, and what the live tracks keep of them.
  size_t played = 0;
  const int64_t end = recording.times[0] + static_cast<int64_t>(kPlayedSeconds * 1e9);
  while (played < recording.times.size() && recording.times[played] < end) ++played;
  const std::vector<size_t> accepted =
      AcceptedRows(recording.times, played, Number(config, "TrackGranularity") * 1000000LL);
  const size_t trackSize = static_cast<size_t>(Number(config, "TrackSize"));
  ASSERT_GT(accepted.size(), trackSize) << "the stretch must outgrow the track size";
  const std::vector<size_t> kept(accepted.end() - static_cast<ptrdiff_t>(trackSize), accepted.end());
  const size_t dropped = accepted[accepted.size() - trackSize - 1];

  auto pixelAt = [&](const DemoObject& o, size_t row) {
    return view.Pixel(Micro(recording.rows[row][static_cast<size_t>(o.columnX)]),
                      Micro(recording.rows[row][static_cast<size_t>(o.columnY)]));
  };
  // Where image marks and labels cover the tracks.
  std::vector<POINT> current;
  for (const DemoObject& o : demo) current.push_back(pixelAt(o, played - 1));
  auto covered = [&](POINT p) {
    for (const POINT& c : current) {
      if (std::abs(p.x - c.x) <= 16 && std::abs(p.y - c.y) <= 16) return true;
      if (p.x >= c.x && p.x <= c.x + 160 && p.y >= c.y - 6 && p.y <= c.y + 28) return true;
    }
    return false;
  };
  auto nearKeptMark = [&](POINT p) {
    for (const DemoObject& o : demo) {
      for (size_t row : kept) {
        const POINT k = pixelAt(o, row);
        if (std::abs(p.x - k.x) <= 12 && std::abs(p.y - k.y) <= 12) return true;
      }
    }
    return false;
  };

  const uint32_t fill = RgbOfColorref(Number(config, "MarkFillColor"));
  size_t droppedProbed = 0;
  for (size_t k = 0; k < demo.size(); ++k) {
    const DemoObject& o = demo[k];
    SCOPED_TRACE(o.name);
    const POINT at = current[k];
    EXPECT_TRUE(ColourAround(picture, at.x, at.y, o.imageColour))
        << "image mark missing at (" << at.x << ", " << at.y << "), found 0x" << std::hex
        << picture.At(at.x, at.y);

    size_t probed = 0;
    for (size_t row : kept) {
      const POINT p = pixelAt(o, row);
      if (covered(p)) continue;
      ++probed;
      EXPECT_TRUE(ColourAround(picture, p.x, p.y, fill))
          << "no track mark at (" << p.x << ", " << p.y << ") for t = " << recording.times[row] / 1e9 << " s";
    }
    EXPECT_GE(probed, trackSize / 2) << "too few track points could be probed";
    const POINT gone = pixelAt(o, dropped);
    if (!covered(gone) && !nearKeptMark(gone)) {
      ++droppedProbed;
      EXPECT_FALSE(ColourAround(picture, gone.x, gone.y, fill))
          << "a track mark beyond the track size at (" << gone.x << ", " << gone.y << ")";
    }
  }
  EXPECT_GE(droppedProbed, 1u) << "no object's dropped track point could be probed";

  // The graphic objects follow the objects' last positions: each shows its
  // COLOR where its outline must pass, clear of the marks and labels.
  auto last = [&](const char* signal) {
    const int column = recording.Column(signal);
    return column < 0 ? NAN : recording.rows[played - 1][static_cast<size_t>(column)];
  };
  auto geo = [&](double lon, double lat) { return view.Pixel(Micro(lon), Micro(lat)); };
  // On the map's plane north-south sizes count in degrees of longitude.
  auto north = [](double lonDegrees, double lat) { return lonDegrees * std::cos(lat * 3.14159265358979 / 180.0); };
  const std::string mapping = dir + "\\objects.fgr";
  const std::string templates = dir + "\\FigraTemplates.fgr";
  struct Probe {
    const char* what;
    POINT at;
    uint32_t colour;
  };
  std::vector<Probe> probes;
  {
    const double lon = last("Bus.Longitude"), lat = last("Bus.Latitude");
    const double w = FigraSetting(mapping, 1, "DimWidth") / 2, h = north(FigraSetting(mapping, 1, "DimHeight"), lat) / 2;
    const uint32_t c = RgbOfColorref(static_cast<long>(FigraSetting(mapping, 1, "COLOR")));
    probes.push_back({"ellipse, west", geo(lon - w, lat), c});
    probes.push_back({"ellipse, north", geo(lon, lat + h), c});
    probes.push_back({"ellipse, south", geo(lon, lat - h), c});
  }
  {
    const double lon1 = last("Taxi.Longitude"), lat1 = last("Taxi.Latitude");
    const double lon2 = last("Bike.Longitude"), lat2 = last("Bike.Latitude");
    const uint32_t c = RgbOfColorref(static_cast<long>(FigraSetting(mapping, 2, "COLOR")));
    for (double t : {0.3, 0.5, 0.7}) probes.push_back({"line", geo(lon1 + t * (lon2 - lon1), lat1 + t * (lat2 - lat1)), c});
  }
  {
    const double lon = last("Boat.Longitude"), lat = last("Boat.Latitude");
    const double w = FigraSetting(mapping, 3, "DimWidth") / 2, h = north(FigraSetting(mapping, 3, "DimHeight"), lat) / 2;
    const uint32_t c = RgbOfColorref(static_cast<long>(FigraSetting(mapping, 3, "COLOR")));
    probes.push_back({"rectangle, north-west corner", geo(lon - w, lat + h), c});
    probes.push_back({"rectangle, west side", geo(lon - w, lat), c});
    probes.push_back({"rectangle, south-west corner", geo(lon - w, lat - h), c});
  }
  {
    // The host's instance of the module's template: a triangle on the cyclist.
    const double lon = last("Bike.Longitude"), lat = last("Bike.Latitude");
    const double s = FigraSetting(templates, 1, "SIZE") / 2;
    const uint32_t c = RgbOfColorref(static_cast<long>(FigraSetting(templates, 1, "COLOR")));
    probes.push_back({"triangle, base", geo(lon, lat - north(s, lat)), c});
    probes.push_back({"triangle, base's west end", geo(lon - s, lat - north(s, lat)), c});
    probes.push_back({"triangle, apex", geo(lon, lat + north(s, lat)), c});
  }
  for (const Probe& probe : probes) {
    EXPECT_TRUE(ColourAround(picture, probe.at.x, probe.at.y, probe.colour))
        << probe.what << ": no 0x" << std::hex << probe.colour << " around (" << std::dec << probe.at.x
        << ", " << probe.at.y << "), found 0x" << std::hex << picture.At(probe.at.x, probe.at.y);
  }
  // Inside the rectangle, away from its outline, the map shows through.
  {
    const double lon = last("Boat.Longitude"), lat = last("Boat.Latitude");
    const double w = FigraSetting(mapping, 3, "DimWidth") / 2;
    const POINT inside = geo(lon - w / 2, lat + north(FigraSetting(mapping, 3, "DimHeight"), lat) / 4);
    EXPECT_FALSE(ColourAround(picture, inside.x, inside.y, RgbOfColorref(static_cast<long>(FigraSetting(mapping, 3, "COLOR")))));
  }
}

}  // namespace
