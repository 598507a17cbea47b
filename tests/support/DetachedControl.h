// A control made as a host makes it and connected to the fake host, but
// never embedded: the control's own calls are driven directly, with no
// window and no site. TestSupport::DetachedControlTest is the fixture of one,
// set up before and checked after every test; the host's binding ledger must
// balance and both last releases return 0.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"

namespace TestSupport {

// A fixture deriving from this one sets `options` in its constructor, adds
// the host's signals in PrepareHost, and releases the interfaces it asked
// the control for before calling TearDown.
class DetachedControlTest : public testing::Test {
 protected:
  struct Options {
    // Advise the host on all seventeen points at set-up; otherwise the test
    // calls Connect when it wants a host.
    bool connect = true;
    // Give back the three colour signals with the object bindings at tear-down.
    bool releaseColorSignals = true;
  };

  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = Host::FakeHost::Create();
    PrepareHost(*host);
    if (options.connect) {
      ASSERT_NO_FATAL_FAILURE(Connect());
    }
  }

  // The control hands back what it bound as its host would make it do; then
  // the ledger must balance and the control and the host go with their last
  // release.
  void TearDown() override {
    if (ctrl != nullptr) {
      ctrl->ReleaseObjectBindings(false);
      if (options.releaseColorSignals)
        for (uint32_t kind = 0; kind < 3; ++kind) ctrl->ReleaseColorSignal(kind);
    }
    if (host != nullptr) {
      EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
    }
    connections.UnadviseAll();
    if (ctrl != nullptr) {
      EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    }
    if (host != nullptr) {
      EXPECT_EQ(host->Release(), 0u);
    }
    ctrl = nullptr;
    host = nullptr;
    OleUninitialize();
  }

  virtual void PrepareHost(Host::FakeHost&) {}

  void Connect() {
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
  }

  Options options;
  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
};

}  // namespace TestSupport
