// The info window's texts: every id it loads is in all three language
// libraries; the English library serves the other tests of this executable
// (the string cache keeps the first language it loads).
#include <gtest/gtest.h>

#include <string>

#include "framework/LanguageFiles.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"

namespace {

// Keeps the trailing backslash, so a file name can be appended directly: for "C:\t\a.exe" the last
// backslash is at index 4 and Left(5) gives "C:\t\". Without a backslash ReverseFind gives -1, and
// the folder is empty.
CString ModuleFolder() {
  const CString path = AfxGetModulePath(nullptr);
  return path.Left(path.ReverseFind('\\') + 1);
}

class EnglishTexts : public testing::Environment {
 public:
  void SetUp() override {
    m_library = LoadLibraryKeepFpu(ModuleFolder() + "Navrel01.dll", 0);
    if (m_library) AfxSetResourceHandle(m_library);
  }
  void TearDown() override {
    // The handle is reset before the library is freed, so no text lookup reaches an unloaded
    // module.
    AfxSetResourceHandle(nullptr);
    if (m_library) FreeLibrary(m_library);
  }

 private:
  HMODULE m_library = nullptr;
};

// Registered before main runs; googletest owns the object and deletes it, so nothing here may.
testing::Environment* const g_english = testing::AddGlobalTestEnvironment(new EnglishTexts);

TEST(InfoTexts, EveryTextIsInEveryLanguage) {
  const UINT ids[] = {
      IDS_INFO_NUMBER,        IDS_INFO_ANALYSIS_TITLE, IDS_INFO_UNNAMED_OBJECT,
      IDS_INFO_UNNAMED_OBJECT_BRISEN, IDS_INFO_ELAPSED, IDS_INFO_TRACK_LENGTH,
      IDS_INFO_STRAIGHT,      IDS_INFO_TIP_MINIMIZE,   IDS_INFO_TIP_VISIBLE,
      IDS_INFO_TIP_MASTER,    IDS_INFO_TIP_BOUND,      IDS_INFO_TIP_NAME,
      IDS_INFO_SEPARATOR,     IDS_INFO_TIP_TRACK,      IDS_INFO_TIP_TRACK_BOUND,
      IDS_INFO_TIP_TRACKS_OFF, IDS_SECOND_CURSOR_LABEL, IDS_SECOND_CURSOR_LABEL_BRISEN,
  };
  for (const char* file : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    // Mapped as data: the strings can be read, but no code of the library runs.
    const HMODULE library =
        LoadLibraryExA(ModuleFolder() + file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr) << file;
    for (UINT id : ids) {
      wchar_t text[256] = {};
      // LoadStringW returns the text's length, so an empty text fails just like a missing id.
      EXPECT_GT(LoadStringW(library, id, text, 256), 0) << file << " " << id;
    }
    FreeLibrary(library);
  }
}

}  // namespace
