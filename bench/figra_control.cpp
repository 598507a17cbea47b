// Benchmark: a host that creates 1 000 graphic-object instances through
// IFigra, sets one parameter on each and deletes them again (each instance
// with two parameters bound to host signals, through the fake host); and
// the mapping file of 1 000 such objects read again while they are shown.
// Prints the time per instance operation and per reload, the best of five
// rounds (goals: under 1 ms per instance operation, reload under 200 ms).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "figra/FigraObject.h"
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

std::string ObjectsText(int count) {
  std::string text = "[FIGRA_SOURCES]\r\nCOUNT=1\r\n[FIGRA_SOURCE_1]\r\nNAME=gps\r\nSOURCE=DEVICE:Bus\r\n";
  text += "[FIGRA_OBJECTS]\r\nCOUNT=" + std::to_string(count) + "\r\n";
  for (int i = 1; i <= count; ++i) {
    text += "[FIGRA_OBJECT_" + std::to_string(i) + "]\r\nTYPE=2\r\nNAME=Object " + std::to_string(i) +
            "\r\nPRIORITY=" + std::to_string(i % 7) +
            "\r\nX1=FIGRA_SOURCE:gps:Lon\r\nY1=FIGRA_SOURCE:gps:Lat\r\nVALUE_FORMAT=%.1f\r\n";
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

}  // namespace

int main() {
  OleInitialize(nullptr);
  double create = 1e30, set = 1e30, remove = 1e30, reload = 1e30;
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
      Bench::Clock::time_point start = Bench::Clock::now();
      for (FigraObjectHandle& handle : handles) figra->CreateObject(1, 0, &handle, nullptr);
      create = std::min(create, Bench::Ms(Bench::Clock::now() - start) / kObjects);
      start = Bench::Clock::now();
      for (FigraObjectHandle handle : handles) figra->SetParameterDouble(handle, 13, 2.5);
      set = std::min(set, Bench::Ms(Bench::Clock::now() - start) / kObjects);
      start = Bench::Clock::now();
      for (FigraObjectHandle handle : handles) figra->DeleteObject(handle);
      remove = std::min(remove, Bench::Ms(Bench::Clock::now() - start) / kObjects);

      // Moved later by more each round, so the reload always sees a changed file.
      if (!TestSupport::ShiftWriteTime(mapping, round + 1)) {
        std::fprintf(stderr, "the mapping file's write time cannot be moved\n");
        return 1;
      }
      start = Bench::Clock::now();
      ctrl->LoadFigraObjectSelection(Figra::VMappingRecord{mapping.c_str(), ""});
      reload = std::min(reload, Bench::Ms(Bench::Clock::now() - start));
    }
    ::DeleteFileA(templates.c_str());
    ::DeleteFileA(mapping.c_str());
  }
  std::printf("graphic objects through IFigra, %d instances with 2 bound parameters each (best of %d):\n",
              kObjects, kRounds);
  std::printf("  create and bind: %.4f ms per instance\n", create);
  std::printf("  set a parameter: %.4f ms per instance\n", set);
  std::printf("  delete:          %.4f ms per instance\n", remove);
  std::printf("mapping file of %d shown objects (%zu host bindings) read again: %.1f ms\n", kObjects,
              bindings, reload);
  OleUninitialize();
  return 0;
}
