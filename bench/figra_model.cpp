// Benchmark: loading a template of 1 000 graphic objects with 10 signal
// parameters each and binding them through the fake host; then one value
// update of all of them (the best of three, as repeated paints do). Prints both times with the host calls per object,
// and for each the time the same host calls take when made directly, so the
// model's own share shows (goals: load and bind under 100 ms, update under
// 5 ms).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/ObjectsController.h"
#include "framework/VOleControl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "platform/OleTypes.h"
#include "tests/figra/test_control.h"

namespace {

// Times the graphic-object model without any drawing. A generated template goes through
// LoadFigraTemplate, ConnectSignals binds each object's parameters to the fake host, and
// UpdateValues reads them as a paint would. The fake host logs the calls it gets, and the log's
// size tells how many bare calls to time for comparison. The log is therefore cleared before each
// measured step and its size is taken before the next. Each round must release all its bindings,
// because the next one checks their exact number.
constexpr int kObjects = 1000;
constexpr int kRounds = 5;
// The ten signal parameters of every object.
const char* const kBoundKeys[] = {"X1", "Y1", "Z1", "COLOR", "VALUE", "Transparency", "SIZE",
                                  "FillColor", "CustomProp0_Value", "CustomProp1_Value"};

// The smallest controller the model can work with: references go to the model's own resolver
// without a first argument, no text is hidden and no external objects are made.
class Controller : public Figra::IObjectsController {
 public:
  CString ResolveSourceReference(Figra::VParameter* parameter, Figra::VFigraObject*) override {
    return Figra::ResolveSourceReference(nullptr, parameter);
  }
  bool IsTextHidden(LONG, double) override { return false; }
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType, VOleControl*, const CString&, int,
                                            const CString&) override {
    return nullptr;
  }
};

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sections are numbered from 1 up to COUNT. All objects name the same ten signals, so 1000 objects
// make 10 000 bindings to only ten signals.
std::string TemplateText() {
  std::string text = "[FIGRA_OBJECTS]\r\nCOUNT=" + std::to_string(kObjects) + "\r\n";
  for (int i = 1; i <= kObjects; ++i) {
    // Two custom properties are declared because CustomProp0_Value and CustomProp1_Value are among
    // the bound keys.
    text += "[FIGRA_OBJECT_" + std::to_string(i) + "]\r\nTYPE=2\r\nNAME=Object " + std::to_string(i) +
            "\r\nNumberOfCustomProperties=2\r\nCOLOR_FLAG=0\r\nVALUE_FORMAT=%.2f km/h\r\n";
    for (const char* key : kBoundKeys) text += std::string(key) + "=VIRTUAL:" + key + "\r\n";
  }
  return text;
}

}  // namespace

int main() {
  OleInitialize(nullptr);
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "navrel_bench_figra.fgr";
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string text = TemplateText();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  FigraTest::TestControl* control = new FigraTest::TestControl;
  Host::FakeHost* host = Host::FakeHost::Create();
  // The ids in the order of kBoundKeys, kept for the direct calls that bypass the model.
  std::vector<ULONG> ids;
  for (const char* key : kBoundKeys) {
    Host::FakeSignal signal(std::string("VIRTUAL:") + key);
    signal.value = 12.5;
    ids.push_back(host->AddSignal(signal));
  }
  Host::SinkConnections connections;
  // The control reaches the host through these connections, so they must stand before the first
  // object is bound.
  Host::AdviseFakeHostOnAll(control->GetControllingUnknown(), host, connections);
  Controller controller;

  // Each minimum is kept on its own, so two printed times may come from different rounds.
  double bestLoad = 1e300, bestParse = 1e300, bestUpdate = 1e300;
  double bestBareBind = 1e300, bestBareUpdate = 1e300;
  size_t bindCalls = 0, updateCalls = 0;
  for (int round = 0; round < kRounds; ++round) {
    Figra::VSourceArray sources;
    Figra::VFigraObjectArray objects;
    Figra::VObjectSelectionArray selections;
    FILETIME time{};
    // Forgets earlier calls, so that bindCalls counts just this load and its binding.
    host->ClearCalls();
    const Clock::time_point start = Clock::now();
    Figra::LoadFigraTemplate(control, &controller, "", path.c_str(), 1, time, sources, objects, selections,
                             false);
    const Clock::time_point parsed = Clock::now();
    CString errors;
    for (INT_PTR i = 0; i < objects.GetSize(); ++i) objects[i]->ConnectSignals(errors);
    const Clock::time_point bound = Clock::now();
    bindCalls = host->Calls().size();
    // Guards against timing a load that did too little. The 10 000 live bindings must match
    // exactly, which also fails if an earlier round left any behind.
    if (!errors.IsEmpty() || objects.GetSize() != kObjects || host->LiveBindingCount() != 10u * kObjects) {
      std::printf("figra_model: the template did not load and bind as expected\n");
      return 1;
    }
    bestParse = std::min(bestParse, Ms(parsed - start));
    bestLoad = std::min(bestLoad, Ms(bound - start));

    // As the overlay's paints do: every paint updates every object.
    for (int paint = 0; paint < 3; ++paint) {
      // Cleared outside the timed span, so updateCalls holds the calls of one paint and not of all
      // three.
      host->ClearCalls();
      const Clock::time_point updateStart = Clock::now();
      for (INT_PTR i = 0; i < objects.GetSize(); ++i) objects[i]->UpdateValues();
      bestUpdate = std::min(bestUpdate, Ms(Clock::now() - updateStart));
      updateCalls = host->Calls().size();
    }

    // The same calls made directly.
    IHostSink* sink = control->GetSink();
    host->ClearCalls();
    const Clock::time_point bareStart = Clock::now();
    double value = 0.0;
    // Makes as many calls as one paint did, going round the ten ids: call 23 reads ids[3], the
    // COLOR signal.
    for (size_t n = 0; n < updateCalls; ++n) sink->GetSignalValue(ids[n % ids.size()], &value, 0, 0);
    bestBareUpdate = std::min(bestBareUpdate, Ms(Clock::now() - bareStart));

    // Deleting the objects gives up their bindings, so the next round counts from zero again.
    Figra::DeleteAll(objects);
    Figra::DeleteAll(sources);
    Figra::DeleteAll(selections);
    host->ClearCalls();
    // Bare binding: the four calls one binding by name makes (released
    // afterwards, outside the time).
    IHostSink12* sink12 = control->GetSink12();
    // Built once before the clock starts, so the string conversion is not part of the bare time.
    const Base::Bstr name = Base::Bstr::FromMb("VIRTUAL:X1", CP_ACP);
    std::vector<std::pair<ULONG, ULONG>> made;
    // Reserved up front so that the vector does not grow inside the timed loop. At four calls a
    // binding, 40 000 logged calls give 10 000 passes.
    made.reserve(bindCalls / 4);
    const Clock::time_point bareBindStart = Clock::now();
    for (size_t n = 0; n < bindCalls / 4; ++n) {
      ULONG id = 0, type = 0, newType = 0;
      BSTR text = nullptr;
      LONG number = 1;
      sink12->BindSignal(name, name, &id, &type, 0);
      sink->GetSignalText(id, 16, &text, &number);
      // The caller owns the returned string. It is freed after each read, and the pointer is
      // cleared before the second read so that the same string cannot be freed twice.
      SysFreeString(text);
      sink12->RenameBinding(type, name, &newType);
      text = nullptr;
      sink->GetSignalText(id, 1, &text, &number);
      SysFreeString(text);
      made.emplace_back(id, type);
    }
    bestBareBind = std::min(bestBareBind, Ms(Clock::now() - bareBindStart));
    // Without this the bare bindings would still be live in the next round and its count check
    // would fail.
    for (const auto& [id, type] : made) sink12->ReleaseSignal(id, type);
  }

  std::printf("figra_model: %d objects of 10 bound parameters, best of %d rounds\n", kObjects, kRounds);
  std::printf("  load and bind: %.1f ms (reading the file %.1f ms), %.1f host calls per object\n", bestLoad,
              bestParse, static_cast<double>(bindCalls) / kObjects);
  std::printf("    the same host calls alone: %.1f ms\n", bestBareBind);
  std::printf("  value update:  %.2f ms, %.1f host calls per object\n", bestUpdate,
              static_cast<double>(updateCalls) / kObjects);
  // The difference of two best times: what the model spends around the host calls.
  std::printf("    the same host calls alone: %.2f ms; the model's own share %.2f ms\n", bestBareUpdate,
              bestUpdate - bestBareUpdate);

  // The connections are undone while the control and the host both still exist.
  connections.UnadviseAll();
  control->ExternalRelease();
  host->Release();
  DeleteFileA(path.c_str());
  OleUninitialize();
  return 0;
}
