// A control embedded as a host embeds it: made, connected to the fake host
// on all seventeen points and sited in place in a frameless test-host
// window. TestSupport::EmbeddedControl is one such control with its host
// (for tests that embed several); TestSupport::EmbeddedControlTest is the
// fixture of one, set up before and closed after every test.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/fakes/FakeHost.h"

namespace TestSupport {

struct EmbeddedControl {
  struct Options {
    // The host window's client size.
    int width = 600;
    int height = 400;
    // The test keeps the control's creation reference and gives it up at
    // Close; otherwise the container holds the control's last reference.
    bool keepReference = false;
  };

  // Makes the control and the host, lets prepare add the host's signals and
  // samples before the control connects, connects and embeds. Fatal
  // failures on the way (ASSERT_NO_FATAL_FAILURE tells the caller).
  void Embed(const Options& how, const std::function<void(Host::FakeHost&)>& prepare = {}) {
    options = how;
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = Host::FakeHost::Create();
    if (prepare) prepare(*host);
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
    Host::HostOptions window;
    window.width = options.width;
    window.height = options.height;
    window.frameless = true;
    container = std::make_unique<Host::HostContainer>(window);
    ASSERT_EQ(container->Create(), S_OK);
    ASSERT_EQ(container->EmbedObject(ctrl->GetControllingUnknown()), S_OK) << container->FailedStep();
    ASSERT_TRUE(container->IsInPlaceActive());
    ASSERT_NE(ctrl->GetSafeHwnd(), nullptr);
    if (!options.keepReference) {
      EXPECT_GT(ctrl->ExternalRelease(), 0u);
      released = true;
    }
  }

  // Closes the container with the host still connected: the control hands
  // back its bindings through the sinks as its site goes. Then the host's
  // ledger must balance (but for allowedLeaks), no reader stay open, and the
  // control's and the host's last releases return 0.
  void Close(const std::vector<std::string>& allowedLeaks = {}) {
    if (container) {
      EXPECT_EQ(container->Close([this] { connections.UnadviseAll(); }), S_OK);
      if (released) {
        EXPECT_EQ(container->LastReleaseCount(), 0u) << "the control outlived its container";
      } else {
        EXPECT_GT(container->LastReleaseCount(), 0u) << "the test still holds it";
      }
      container.reset();
    }
    connections.UnadviseAll();
    if (ctrl && !released) {
      EXPECT_EQ(ctrl->ExternalRelease(), 0u) << "the control outlived its host";
      released = true;
    }
    ctrl = nullptr;
    if (host) {
      EXPECT_EQ(host->ExpectBalanced(allowedLeaks), std::vector<std::string>());
      EXPECT_EQ(host->OpenReaderCount(), 0u);
      EXPECT_EQ(host->Release(), 0u);
      host = nullptr;
    }
  }

  Options options;
  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
  std::unique_ptr<Host::HostContainer> container;
  // The creation reference is given up.
  bool released = false;
};

// A fixture deriving from this one sets `options` in its constructor, adds
// the host's signals in PrepareHost, and releases the interfaces it asked
// the control for before calling TearDown.
class EmbeddedControlTest : public testing::Test, protected EmbeddedControl {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_NO_FATAL_FAILURE(Embed(options, [this](Host::FakeHost& fake) { PrepareHost(fake); }));
  }
  void TearDown() override {
    Close(allowedLeaks);
    OleUninitialize();
  }
  virtual void PrepareHost(Host::FakeHost&) {}

  // An interface of the control; null (and a failure) when it has none.
  template <class I>
  I* Query() {
    I* out = nullptr;
    EXPECT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&out)), S_OK);
    return out;
  }

  // Signals whose bindings the host itself dropped (it removed the signal).
  std::vector<std::string> allowedLeaks;
};

}  // namespace TestSupport
