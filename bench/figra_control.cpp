// Benchmark: a host that creates 1 000 graphic-object instances through
// IFigra, sets one parameter on each and deletes them again (each instance
// with two parameters bound to host signals, through the fake host); and
// the mapping file of 1 000 such objects read again while they are shown.
// Then the same creates and deletes in a control embedded in a host window
// with its map and its info pane shown, whose rows follow every change.
// Prints the time per instance operation and per reload, the best of five
// rounds (goals: under 1 ms per instance operation, reload under 200 ms).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "figra/FigraObject.h"
#include "host/HostContainer.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "platform/OleTypes.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/WriteTime.h"

// The control's template path, as the tests set it.
class FigraControlTestAccess {
 public:
  static void SetDefaultTemplatePath(CNavrelCtrl* ctrl, const std::string& path) {
    ctrl->m_defaultTemplatePath = path.c_str();
  }
  static void SetMapping(CNavrelCtrl* ctrl, const std::string& file) { ctrl->m_mappingFile = file.c_str(); }
};

namespace {

constexpr int kObjects = 1000;
constexpr int kRounds = 5;
// The value lines of each info row in the shown pane.
constexpr int kValueLines = 4;

// count objects, each with that many custom parameters (value lines of its
// info row).
std::string ObjectsText(int count, int customs = 0) {
  std::string text = "[FIGRA_SOURCES]\r\nCOUNT=1\r\n[FIGRA_SOURCE_1]\r\nNAME=gps\r\nSOURCE=DEVICE:Bus\r\n";
  text += "[FIGRA_OBJECTS]\r\nCOUNT=" + std::to_string(count) + "\r\n";
  for (int i = 1; i <= count; ++i) {
    text += "[FIGRA_OBJECT_" + std::to_string(i) + "]\r\nTYPE=2\r\nNAME=Object " + std::to_string(i) +
            "\r\nPRIORITY=" + std::to_string(i % 7) +
            "\r\nX1=FIGRA_SOURCE:gps:Lon\r\nY1=FIGRA_SOURCE:gps:Lat\r\nVALUE_FORMAT=%.1f\r\n" +
            "NumberOfCustomProperties=" + std::to_string(customs) + "\r\n";
  }
  return text;
}

std::string TempFile(const char* name, const std::string& bytes) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + name;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  return path;
}

// The best time per instance of each step so far.
struct InstanceFigures {
  double create = 1e30;
  double set = 1e30;
  double remove = 1e30;
};

// One round: every handle made from template 1, one parameter set on each,
// and all deleted again in creation order.
void InstanceRound(IFigra* figra, std::vector<FigraObjectHandle>& handles, InstanceFigures& best) {
  Bench::Clock::time_point start = Bench::Clock::now();
  for (FigraObjectHandle& handle : handles) figra->CreateObject(1, 0, &handle, nullptr);
  best.create = std::min(best.create, Bench::Ms(Bench::Clock::now() - start) / kObjects);
  start = Bench::Clock::now();
  for (FigraObjectHandle handle : handles) figra->SetParameterDouble(handle, 13, 2.5);
  best.set = std::min(best.set, Bench::Ms(Bench::Clock::now() - start) / kObjects);
  start = Bench::Clock::now();
  for (FigraObjectHandle handle : handles) figra->DeleteObject(handle);
  best.remove = std::min(best.remove, Bench::Ms(Bench::Clock::now() - start) / kObjects);
}

VMapWnd* MakeStubMap(IMapWndOwner* owner, const CString& directory) {
  return new StubMapWnd(owner, directory);
}

// The rounds in a control sited in a host window, its map and info pane
// shown; false when it could not be set up. rows: the info window's
// graphic rows with every instance there.
bool ShownPaneRounds(InstanceFigures& best, int& rows) {
  const Maps::MapWndMaker saved = Maps::SetMapWndMaker(Maps::Bitmap, &MakeStubMap);
  auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  Host::FakeHost* host = Host::FakeHost::Create();
  Host::SinkConnections connections;
  host->AddSignal(Host::FakeSignal("DEVICE:Bus:Lon"));
  host->AddSignal(Host::FakeSignal("DEVICE:Bus:Lat"));
  Host::HostOptions options;
  options.width = 800;
  options.height = 600;
  options.frameless = true;
  auto container = std::make_unique<Host::HostContainer>(options);
  bool ok = ctrl && Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections) == 17 &&
            SUCCEEDED(container->Create()) &&
            SUCCEEDED(container->EmbedObject(ctrl->GetControllingUnknown()));
  if (ok) {
    ctrl->ExternalRelease();  // the container holds it
    const std::string templates = TempFile("navrel_bench_pane_templates.fgr", ObjectsText(1, kValueLines));
    FigraControlTestAccess::SetDefaultTemplatePath(ctrl, templates);
    auto* telmira = static_cast<ITelmiraActiveX*>(ctrl->GetInterface(&IID_ITelmiraActiveX));
    auto* figra = static_cast<IFigra*>(ctrl->GetInterface(&IID_IFigra));
    CStringArray lines;
    lines.Add("Map=2");
    lines.Add("DisplayInfo=1");
    VARIANT config;
    VariantInit(&config);
    config.vt = VT_ARRAY | VT_BSTR;
    config.parray = Base::MakeBstrArray(lines, CP_ACP);
    telmira->LoadConfiguration(config);
    VariantClear(&config);
    telmira->Initialize();
    ok = telmira->CreateMapWindow() == S_OK && ctrl->GetInfoWnd() && ctrl->GetInfoWnd()->IsWindowVisible();
    std::vector<FigraObjectHandle> handles(kObjects, 0);
    for (int round = 0; ok && round < kRounds; ++round) {
      InstanceRound(figra, handles, best);
      if (round == 0) {
        for (FigraObjectHandle& handle : handles) figra->CreateObject(1, 0, &handle, nullptr);
        rows = ctrl->GetInfoWnd()->GetFigraRowCount();
        for (FigraObjectHandle handle : handles) figra->DeleteObject(handle);
      }
    }
    ::DeleteFileA(templates.c_str());
  }
  if (container) container->Close([&] { connections.UnadviseAll(); });
  container.reset();
  connections.UnadviseAll();
  host->Release();
  Maps::SetMapWndMaker(Maps::Bitmap, saved);
  return ok;
}

}  // namespace

int main() {
  OleInitialize(nullptr);
  InstanceFigures hidden;
  double reload = 1e30;
  size_t bindings = 0;
  {
    Bench::ConnectedControl connected;
    if (!connected.ok) return 1;
    CNavrelCtrl* ctrl = connected.ctrl;
    connected.host->AddSignal(Host::FakeSignal("DEVICE:Bus:Lon"));
    connected.host->AddSignal(Host::FakeSignal("DEVICE:Bus:Lat"));
    const std::string templates = TempFile("navrel_bench_templates.fgr", ObjectsText(1));
    const std::string mapping = TempFile("navrel_bench_mapping.fgr", ObjectsText(kObjects));
    FigraControlTestAccess::SetDefaultTemplatePath(ctrl, templates);
    FigraControlTestAccess::SetMapping(ctrl, mapping);
    auto* telmira = static_cast<ITelmiraActiveX*>(ctrl->GetInterface(&IID_ITelmiraActiveX));
    auto* figra = static_cast<IFigra*>(ctrl->GetInterface(&IID_IFigra));
    telmira->Initialize();
    bindings = connected.host->LiveBindingCount();

    std::vector<FigraObjectHandle> handles(kObjects, 0);
    for (int round = 0; round < kRounds; ++round) {
      InstanceRound(figra, handles, hidden);

      // Moved later by more each round, so the reload always sees a changed file.
      if (!TestSupport::ShiftWriteTime(mapping, round + 1)) {
        std::fprintf(stderr, "the mapping file's write time cannot be moved\n");
        return 1;
      }
      const Bench::Clock::time_point start = Bench::Clock::now();
      ctrl->LoadFigraObjectSelection(Figra::VMappingRecord{mapping.c_str(), ""});
      reload = std::min(reload, Bench::Ms(Bench::Clock::now() - start));
    }
    ::DeleteFileA(templates.c_str());
    ::DeleteFileA(mapping.c_str());
  }
  std::printf("graphic objects through IFigra, %d instances with 2 bound parameters each (best of %d):\n",
              kObjects, kRounds);
  std::printf("  create and bind: %.4f ms per instance\n", hidden.create);
  std::printf("  set a parameter: %.4f ms per instance\n", hidden.set);
  std::printf("  delete:          %.4f ms per instance\n", hidden.remove);
  std::printf("mapping file of %d shown objects (%zu host bindings) read again: %.1f ms\n", kObjects,
              bindings, reload);
  InstanceFigures shown;
  int rows = 0;
  if (!ShownPaneRounds(shown, rows)) {
    std::fprintf(stderr, "no control with its info pane shown\n");
    return 1;
  }
  std::printf("the same %d instances with the map and the info pane shown (%d graphic rows of %d values):\n",
              kObjects, rows, kValueLines);
  std::printf("  create and bind: %.4f ms per instance\n", shown.create);
  std::printf("  delete:          %.4f ms per instance\n", shown.remove);
  OleUninitialize();
  return 0;
}
