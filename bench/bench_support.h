// Shared by the benchmarks: the clock, milliseconds, and a control connected
// to the fake host on all its points (released in order at the end).
#pragma once

#include <windows.h>

#include <chrono>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"

namespace Bench {

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class ConnectedControl {
 public:
  ConnectedControl()
      : ctrl(static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject())), host(Host::FakeHost::Create()) {
    ok = ctrl != nullptr && Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections) == 17;
  }
  ~ConnectedControl() {
    if (ctrl != nullptr) {
      ctrl->ReleaseAllHostBindings();
      connections.UnadviseAll();
      ctrl->ExternalRelease();
    }
    if (host != nullptr) host->Release();
  }
  ConnectedControl(const ConnectedControl&) = delete;
  ConnectedControl& operator=(const ConnectedControl&) = delete;

  CNavrelCtrl* ctrl;
  Host::FakeHost* host;
  Host::SinkConnections connections;
  bool ok = false;
};

}  // namespace Bench
