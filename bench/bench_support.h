// Shared by the benchmarks: the clock, milliseconds, a control connected to
// the fake host on all its points (released in order at the end), and the
// wave scene of pixel tracks the paint benchmarks draw.
#pragma once

#include <windows.h>

#include <chrono>
#include <cmath>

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

// Point i of points of object o: a wave across a width x height picture,
// different per object.
inline POINT WavePoint(int o, int i, int points, int width, int height) {
  const double t = static_cast<double>(i) / points;
  const double x = 20.0 + t * (width - 40);
  const double y = height / 2.0 + (height / 2.0 - 30.0) * std::sin(t * 40.0 + o * 0.6) *
                                      std::cos(t * 7.0 + o);
  return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// Appends objects GPS objects whose pixel tracks are the wave scene.
inline void AddWaveTracks(CNavrelCtrl* ctrl, int objects, int points, int width, int height) {
  for (int o = 0; o < objects; ++o) {
    auto* object = new VGPSObject(-1000, -1000, true);
    object->SetTrackVisible(true);
    for (int i = 0; i < points; ++i) {
      const POINT p = WavePoint(o, i, points, width, height);
      object->GetTrack()->AppendTrackPoint(p.x, p.y, 1000000LL * i, false);
    }
    ctrl->AppendGpsObject(object);
  }
}

}  // namespace Bench
