// Test fixture of the graphic-object model: a bare control on whose
// seventeen points the fake host is connected, an objects controller that
// expands "FIGRA_SOURCE:" references through its own source list, template
// files written into a temporary folder, and the check that every binding
// the host made was released again.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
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

namespace FigraTest {

// Expands references through its own sources, as the control does through
// those of the object's file; makes no external objects unless told.
class TestController : public Figra::IObjectsController {
 public:
  ~TestController() {
    Figra::DeleteAll(sources);
  }
  CString ResolveSourceReference(Figra::VParameter* parameter, Figra::VFigraObject*) override {
    return Figra::ResolveSourceReference(&sources, parameter);
  }
  // Answers false, as the control does, unless hides says otherwise;
  // records every question.
  bool IsTextHidden(LONG viewMask, double worldY) override {
    textQuestions.push_back({viewMask, worldY});
    return hides && hides(viewMask, worldY);
  }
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
  struct TextQuestion {
    LONG viewMask;
    double worldY;
  };
  std::vector<TextQuestion> textQuestions;
  std::function<bool(LONG, double)> hides;
  Figra::VFigraType externalType = -12345;
};

// A folder of its own under the temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, base);
    m_path = std::string(base) + "navrel_figra_" + std::to_string(::GetCurrentProcessId()) + "_" +
             std::to_string(s_counter++) + "\\";
    ::CreateDirectoryA(m_path.c_str(), nullptr);
  }
  ~TempFolder() {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((m_path + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string file = m_path + data.cFileName;
        ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(file.c_str());
      } while (::FindNextFileA(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryA(m_path.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const char* name) const { return m_path + name; }
  // Writes the bytes as they are; returns the path.
  std::string Write(const char* name, const std::string& bytes) const {
    const std::string path = File(name);
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      ::CloseHandle(file);
    }
    return path;
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
  }

 private:
  std::string m_path;
  static inline int s_counter = 0;
};

// Lines joined with CR LF, each line ended by one.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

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
