// A control with the fake host connected to all seventeen points. At the
// end the control gives its bindings back while the host is still there,
// the host's ledger must balance, and both last releases return 0.
#pragma once

#include <gtest/gtest.h>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"

namespace ControlTesting {

// Makes name the host's current GPS source: a device, or a recorded file.
inline void SetCurrentSource(Host::FakeHost* host, const char* name, bool device = true) {
  Host::FakeSignal source(name);
  source.properties[0x30018] = device ? "GPS" : "C:\\runs\\drive.dat";
  source.properties[0x21] = device ? "gps" : "recorded";
  const ULONG id = host->AddSignal(source);
  host->AddSource(Host::FakeSource{name, id, device});
  host->SetOwnSource(name);
}

class ControlWithHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = Host::FakeHost::Create();
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
  }
  void TearDown() override {
    ctrl->ReleaseAllHostBindings();
    EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
    connections.UnadviseAll();
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    OleUninitialize();
  }

  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
};

}  // namespace ControlTesting
