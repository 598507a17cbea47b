// The graphic objects of the embedded control: template and mapping files
// written into a folder of the test, the control's IFigra, and what the
// display list, the instances and the host's bindings hold. The control and
// the host end clean as in EmbeddedControlTest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/NavrelCtrl.h"
#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "tests/control/embedded_control.h"
#include "tests/util/TempFolder.h"
#include "util/FileWatch.h"

class FigraControlTestAccess {
 public:
  static void SetDefaultTemplatePath(CNavrelCtrl* ctrl, const std::string& path) {
    ctrl->m_defaultTemplatePath = path.c_str();
  }
  static void SetMapping(CNavrelCtrl* ctrl, const std::string& file, const char* selection) {
    ctrl->m_mappingFile = file.c_str();
    ctrl->m_objectSelection = selection;
  }
  static void SetAutoScroll(CNavrelCtrl* ctrl, bool on) { ctrl->m_mapWindowAutoScroll = on; }
  static bool IsWatching(CNavrelCtrl* ctrl) {
    return ctrl->m_pMappingFileWatch && ctrl->m_pMappingFileWatch->IsWatching();
  }
  static const Figra::VSourceArray& TemplateSources(CNavrelCtrl* ctrl) { return ctrl->m_templateSources; }
};

// The overlay's hovered object, as a pointer move over its pick picture
// would set it.
class LayeredWndTestAccess {
 public:
  static void SetHovered(VLayeredWnd* overlay, Figra::VFigraObject* object) {
    overlay->m_pHovered = object;
  }
};

namespace ControlTesting {

// One object of a template file: its section's TYPE, NAME and PRIORITY and
// further lines.
struct FigraObjectSpec {
  FigraObjectSpec(int kind, std::string objectName, int objectPriority = 1,
                  std::vector<std::string> more = {})
      : type(kind), name(std::move(objectName)), priority(objectPriority), lines(std::move(more)) {}
  int type;
  std::string name;
  int priority;
  std::vector<std::string> lines;
};

// A template file's text: the sources (their section lines), the objects and
// the named selections ("NAME=...", "SELECTION=..." pairs).
inline std::string TemplateText(const std::vector<FigraObjectSpec>& objects,
                                const std::vector<std::vector<std::string>>& sources = {},
                                const std::vector<std::vector<std::string>>& selections = {}) {
  std::string text;
  const auto section = [&text](const std::string& name, const std::vector<std::string>& lines) {
    text += "[" + name + "]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
  };
  section("FIGRA_SOURCES", {"COUNT=" + std::to_string(sources.size())});
  for (size_t i = 0; i < sources.size(); ++i) section("FIGRA_SOURCE_" + std::to_string(i + 1), sources[i]);
  section("FIGRA_OBJECTS", {"COUNT=" + std::to_string(objects.size())});
  for (size_t i = 0; i < objects.size(); ++i) {
    std::vector<std::string> lines = {"TYPE=" + std::to_string(objects[i].type),
                                      "NAME=" + objects[i].name,
                                      "PRIORITY=" + std::to_string(objects[i].priority)};
    lines.insert(lines.end(), objects[i].lines.begin(), objects[i].lines.end());
    section("FIGRA_OBJECT_" + std::to_string(i + 1), lines);
  }
  section("FIGRA_OBJECT_SELECTIONS", {"COUNT=" + std::to_string(selections.size())});
  for (size_t i = 0; i < selections.size(); ++i)
    section("FIGRA_OBJECT_SELECTION_" + std::to_string(i + 1), selections[i]);
  return text;
}

// The whole file, "<missing>" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  ::CloseHandle(file);
  return bytes;
}

class FigraControlTest : public EmbeddedControlTest {
 protected:
  void SetUp() override {
    EmbeddedControlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(folder.ok());
    figra = static_cast<IFigra*>(ctrl->GetInterface(&IID_IFigra));
    ASSERT_NE(figra, nullptr);
    telmira = static_cast<ITelmiraActiveX*>(ctrl->GetInterface(&IID_ITelmiraActiveX));
    ASSERT_NE(telmira, nullptr);
    FigraControlTestAccess::SetDefaultTemplatePath(ctrl, folder.File("FigraTemplates.fgr"));
  }

  // Writes a file of the test's folder; its path.
  std::string WriteFile(const char* name, const std::string& bytes) {
    EXPECT_TRUE(folder.Write(name, bytes));
    return folder.File(name);
  }

  // The template file with these objects, read by Initialize.
  void UseTemplates(const std::vector<FigraObjectSpec>& objects,
                    const std::vector<std::vector<std::string>>& sources = {}) {
    WriteFile("FigraTemplates.fgr", TemplateText(objects, sources));
    ASSERT_EQ(telmira->Initialize(), S_OK);
  }
  // The mapping file of this name with these objects, read by Initialize.
  std::string UseMappingFile(const std::vector<FigraObjectSpec>& objects, const char* selection = "",
                             const std::vector<std::vector<std::string>>& sources = {},
                             const char* name = "mapping.fgr") {
    const std::string path = WriteFile(name, TemplateText(objects, sources));
    FigraControlTestAccess::SetMapping(ctrl, path, selection);
    EXPECT_EQ(telmira->Initialize(), S_OK);
    return path;
  }
  // The request a page's Apply makes.
  void Request(const std::string& file, const char* selection) {
    ctrl->LoadFigraObjectSelection(Figra::VMappingRecord{file.c_str(), selection});
  }

  FigraObjectHandle Create(ULONG templateIndex) {
    FigraObjectHandle handle = 0;
    EXPECT_EQ(figra->CreateObject(templateIndex, 0, &handle, nullptr), S_OK);
    return handle;
  }
  static Figra::VFigraObject* Object(FigraObjectHandle handle) {
    return reinterpret_cast<Figra::VFigraObject*>(handle);
  }

  // NAMEs of the display list in drawing order (element 0 lies on top).
  std::vector<std::string> Displayed() const {
    std::vector<std::string> names;
    for (Figra::VFigraObject* object : ctrl->GetDisplayList()) names.push_back(object->GetName().GetString());
    return names;
  }
  std::vector<std::string> BindingNames(bool liveOnly = true) const {
    std::vector<std::string> names;
    for (const Host::FakeBinding& binding : host->Bindings())
      if (binding.live || !liveOnly) names.push_back(binding.bindingName);
    return names;
  }

  TempFolder folder;
  IFigra* figra = nullptr;
  ITelmiraActiveX* telmira = nullptr;
};

}  // namespace ControlTesting
