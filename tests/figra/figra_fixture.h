// Test fixture of the graphic-object model: a bare control on whose
// seventeen points the fake host is connected, an objects controller that
// expands "FIGRA_SOURCE:" references through its own source list, template
// files written into a temporary folder, and the check that every binding
// the host made was released again.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "figra/FigraObject.h"
#include "figra/IniFile.h"
#include "figra/ObjectsController.h"
#include "figra/Source.h"
#include "framework/VOleControl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "test_control.h"
#include "tests/support/temp_folder.h"

namespace FigraTest {

// Expands references through its own sources, as the control does through
// those of the object's file; makes no external objects unless told.
class TestController : public Figra::IObjectsController {
 public:
  ~TestController() {
    for (INT_PTR i = 0; i < sources.GetSize(); ++i) delete sources[i];
  }
  CString ResolveSourceReference(Figra::VParameter* parameter, Figra::VFigraObject*) override {
    return Figra::ResolveSourceReference(&sources, parameter);
  }
  bool IsTextHidden(LONG, double) override { return false; }
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType type, VOleControl* host,
                                            const CString&, int index, const CString& key) override {
    askedTypes.push_back(type);
    return externalType == type ? new Figra::VFigraObjectFlat(host, this, type, index, key) : nullptr;
  }
  // A source of that name and source text, owned by the controller.
  Figra::VSource* AddSource(const char* name, const char* source) {
    auto* s = new Figra::VSource("C:\\data");
    s->SetName(name);
    s->ParseSource(source);
    sources.Add(s);
    return s;
  }

  Figra::VSourceArray sources;
  std::vector<Figra::VFigraType> askedTypes;
  Figra::VFigraType externalType = -12345;
};

using TestSupport::Lines;
using TestSupport::TempFolder;

// A control with the fake host on all its points; objects made through
// Make are deleted before the ledger check at the end.
class FigraHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    control = new TestControl;
    host = Host::FakeHost::Create();
    ASSERT_EQ(Host::AdviseFakeHostOnAll(control->GetControllingUnknown(), host, connections), 17);
  }
  void TearDown() override {
    objects.clear();
    const std::vector<std::string> problems = host->ExpectBalanced();
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    connections.UnadviseAll();
    EXPECT_EQ(control->ExternalRelease(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    OleUninitialize();
  }

  // An object of that TYPE loaded from the INI text's section
  // "FIGRA_OBJECT_1", owned by the fixture.
  template <class Kind = Figra::VFigraObject>
  Kind* Load(Figra::VFigraType type, const std::string& ini, const char* key = "File.1/Object.0") {
    Figra::VFigraObject* object = Figra::CreateFigraObject(type, control, &controller, 1, key);
    if (!object) return nullptr;
    objects.emplace_back(object);
    const std::string path = folder.Write("object.fgr", ini);
    VIniFile file(path.c_str());
    object->LoadFromIni(file, "FIGRA_OBJECT_1");
    return dynamic_cast<Kind*>(object);
  }
  template <class Kind = Figra::VFigraObject>
  Kind* Make(Figra::VFigraType type) {
    return Load<Kind>(type, "[FIGRA_OBJECT_1]\r\n");
  }
  Figra::VFigraObject* Adopt(Figra::VFigraObject* object) {
    objects.emplace_back(object);
    return object;
  }
  ULONG Signal(const char* name, double value = 0.0) {
    Host::FakeSignal signal(name);
    signal.value = value;
    return host->AddSignal(signal);
  }

  TestControl* control = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
  TestController controller;
  TempFolder folder;
  std::vector<std::unique_ptr<Figra::VFigraObject>> objects;
};

}  // namespace FigraTest
