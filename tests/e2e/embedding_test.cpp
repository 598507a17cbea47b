// The registered control embedded in the test host as a measurement host
// embeds it: activation, sizing, connections, commands, help and tear-down.
#include <gtest/gtest.h>

#include <docobj.h>

#include <memory>

#include "e2e/module_fixture.h"
#include "framework/HostInterfaces.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"

namespace {

using Host::ComRef;
using Host::HostContainer;
using Host::HostOptions;

// S_OK means the module is not loaded or reports that nothing holds it; E_FAIL means its export
// was not found. GetModuleHandle adds no reference, so asking does not itself keep the module
// loaded.
HRESULT ModuleCanUnloadNow() {
  HMODULE module = GetModuleHandleA("Navrel.OCX");
  if (!module) return S_OK;  // not loaded at all
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

// Each test gets its own container with a freshly embedded control, so a test may deactivate or
// resize it without affecting the next.
class EmbeddingTest : public testing::Test {
 protected:
  void SetUp() override {
    HostOptions options;
    options.width = 400;
    options.height = 300;
    options.frameless = true;
    container = std::make_unique<HostContainer>(options);
    ASSERT_EQ(container->Create(), S_OK);
    ASSERT_EQ(container->Embed("NAVREL.NavrelCtrl.110"), S_OK) << container->FailedStep();
  }
  // Order matters: Close comes before the counts are read, and the container is destroyed before
  // the module is asked whether it can unload. Googletest runs this even after a fatal failure in
  // SetUp, hence the null check.
  void TearDown() override {
    if (container) {
      container->Close();
      EXPECT_EQ(container->LastReleaseCount(), 0u) << "the control outlived its container";
      EXPECT_EQ(container->SiteReferencesHeld(), 0u);
      container.reset();
    }
    EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
  }
  std::unique_ptr<HostContainer> container;
};

TEST_F(EmbeddingTest, ActivatesInPlaceAsAChildOfTheSite) {
  EXPECT_TRUE(container->IsInPlaceActive());
  HWND control = container->ControlWindow();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), container->Window());
  EXPECT_TRUE(IsWindowVisible(control));
  // The site must be set before InitNew, and the in-place site calls must follow DoVerb; other
  // entries may lie between them.
  EXPECT_TRUE(container->Log().ContainsInOrder({
      "> IOleObject::SetClientSite",
      "> IPersistStreamInit::InitNew",
      "> IOleObject::DoVerb",
      "IOleInPlaceSite::CanInPlaceActivate",
      "IOleInPlaceSite::OnInPlaceActivate",
      "IOleInPlaceSite::GetWindowContext",
  })) << container->Log().ToString();

  ComRef<IOleObject> oleObject;
  ASSERT_EQ(container->QueryControl(IID_IOleObject, oleObject), S_OK);
  DWORD misc = 0;
  EXPECT_EQ(oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
  // As OLEMISC bits: 0x20000 set client site first, 0x100 activate when visible, 0x80 inside out,
  // 0x10 can't link inside, 0x1 recompose on resize.
  EXPECT_EQ(misc, 0x20191u);
  CLSID clsid{};
  EXPECT_EQ(oleObject->GetUserClassID(&clsid), S_OK);
  LPOLESTR userType = nullptr;
  ASSERT_EQ(oleObject->GetUserType(USERCLASSTYPE_FULL, &userType), S_OK);
  EXPECT_STREQ(userType, L"Halvor Navrel Control 11.0");
  // The string comes from the COM task allocator and belongs to the caller.
  CoTaskMemFree(userType);
}

TEST_F(EmbeddingTest, FollowsTheSiteWhenResizedAndDeactivated) {
  ASSERT_EQ(container->Resize(640, 480), S_OK);
  Host::PumpFor(50);
  RECT rc{};
  GetClientRect(container->ControlWindow(), &rc);
  EXPECT_EQ(rc.right - rc.left, 640);
  EXPECT_EQ(rc.bottom - rc.top, 480);

  // Taken before deactivation, since the check below needs the old handle.
  HWND control = container->ControlWindow();
  EXPECT_EQ(container->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(control)) << "in-place deactivation destroys the window";
  EXPECT_TRUE(container->Log().ContainsInOrder({"IOleInPlaceSite::OnInPlaceDeactivate"}));
}

TEST_F(EmbeddingTest, OffersAllHostConnectionPointsAndRoutesHelpToTheHost) {
  // The test owns this reference. The inner block drops the connections and the command target
  // first, so the final Release reaching 0 shows that no sink reference was left behind.
  Host::FakeHost* host = Host::FakeHost::Create();
  {
    Host::SinkConnections connections;
    std::vector<std::string> failures;
    EXPECT_EQ(Host::AdviseFakeHostOnAll(container->Control(), host, connections, &failures), 17)
        << testing::PrintToString(failures);

    // Help for a command goes to the host's help callback first.
    ComRef<IOleCommandTarget> commands;
    ASSERT_EQ(container->QueryControl(IID_IOleCommandTarget, commands), S_OK);
    // The null group selects the standard command set, and SHOWHELP asks for help on 40003 instead
    // of running it.
    EXPECT_EQ(commands->Exec(nullptr, 40003, OLECMDEXECOPT_SHOWHELP, nullptr, nullptr), S_OK);
    EXPECT_EQ(host->CallCount("IHostSink5::ShowHelp"), 1u);

    // A command state query marks the entry supported.
    OLECMD cmd{40003, 0};
    // The flags start at 0, so a supported bit can only come from the control.
    EXPECT_EQ(commands->QueryStatus(nullptr, 1, &cmd, nullptr), S_OK);
    EXPECT_TRUE(cmd.cmdf & OLECMDF_SUPPORTED);
    EXPECT_EQ(connections.UnadviseAll(), S_OK);
  }
  EXPECT_TRUE(host->ExpectBalanced().empty());
  EXPECT_EQ(host->Release(), 0u);
}

}  // namespace
