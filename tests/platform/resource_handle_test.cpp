// The resource chain: the language module first, then the instance handle.
#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/ResourceHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A data-file copy of this executable whose string block 63 (ids 1008-1023)
// holds only 1001 = "language text": it stands for a language library that
// translates one string and lacks the other.
class LanguageModule {
 public:
  // Each early return leaves m_module null, which the test asserts on before using the module. The
  // destructor still runs and removes the file.
  LanguageModule() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    // The process id keeps test runs at the same time from sharing one file.
    m_path = std::string(dir) + "navrel_lang_test_" + std::to_string(GetCurrentProcessId()) + ".dll";
    if (!CopyFileA(exe, m_path.c_str(), FALSE)) return;
    std::vector<WORD> block;
    // A string block holds 16 entries, each a length word followed by that many UTF-16 units
    // without a terminator. A missing string is a length of 0. For id 1001 the slot is 1001 & 15 =
    // 9, and the block is (1001 >> 4) + 1 = 63.
    for (UINT i = 0; i < 16; ++i) {
      if (i == (1001 & 15)) {
        const wchar_t text[] = L"language text";
        block.push_back(static_cast<WORD>(wcslen(text)));
        for (const wchar_t* p = text; *p; ++p) block.push_back(static_cast<WORD>(*p));
      } else {
        block.push_back(0);
      }
    }
    HANDLE update = BeginUpdateResourceA(m_path.c_str(), FALSE);
    if (!update) return;
    const LANGID neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    // Null data with size 0 deletes the neutral-language block that came along with the copied
    // executable, before the new one is written.
    UpdateResourceA(update, RT_STRING, MAKEINTRESOURCEA((1001 >> 4) + 1), neutral, nullptr, 0);
    const BOOL ok = UpdateResourceA(update, RT_STRING, MAKEINTRESOURCEA((1001 >> 4) + 1), neutral, block.data(),
                                    static_cast<DWORD>(block.size() * sizeof(WORD)));
    // The second argument means discard, so a failed update is thrown away instead of being
    // written to the file.
    if (!EndUpdateResourceA(update, !ok) || !ok) return;
    m_module = LoadLibraryExA(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  ~LanguageModule() {
    // The module must be released first, because Windows does not delete a file that is still
    // mapped as a module.
    if (m_module) FreeLibrary(m_module);
    DeleteFileA(m_path.c_str());
  }
  HMODULE Get() const { return m_module; }

 private:
  std::string m_path;
  HMODULE m_module = nullptr;
};

// Puts the default resource handle back after each test.
class ResourceChain : public ::testing::Test {
 protected:
  // Null makes the instance handle the default again, so a test cannot pass its language module on
  // to the next one.
  void TearDown() override { AfxSetResourceHandle(nullptr); }
};

TEST_F(ResourceChain, InstanceHandleIsThisModule) {
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
  CString s;
  EXPECT_TRUE(s.LoadString(1001));
  EXPECT_STREQ(s, "instance text");
  EXPECT_STREQ(CString(MAKEINTRESOURCEA(1002)), "instance only");
  s = "stale";
  // Id 1003 also falls into block 63, which exists in this module. An entry without text counts as
  // missing, and the failed load empties the string.
  EXPECT_FALSE(s.LoadString(1003));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.LoadString(99999));
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(63), RT_STRING), AfxGetInstanceHandle());
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(4000), RT_STRING), nullptr);
}

TEST_F(ResourceChain, LanguageModuleFirstThenInstance) {
  LanguageModule language;
  ASSERT_NE(language.Get(), nullptr);
  AfxSetResourceHandle(language.Get());
  EXPECT_EQ(AfxGetResourceHandle(), language.Get());
  CString s;
  EXPECT_TRUE(s.LoadString(1001));
  EXPECT_STREQ(s, "language text");
  EXPECT_TRUE(s.LoadString(1002));  // missing there: the module's own text
  EXPECT_STREQ(s, "instance only");
  EXPECT_FALSE(s.LoadString(1003));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(63), RT_STRING), language.Get());
  // Finding the block is not enough: the language module has block 63, but its entry for 1002 has
  // length 0. The search by string id therefore goes on to the instance.
  EXPECT_EQ(AfxFindStringResourceHandle(1002), AfxGetInstanceHandle());
}

TEST(Handles, OwnersReleaseAndRestore) {
  // Some Windows calls report failure with INVALID_HANDLE_VALUE rather than null, so the owner
  // treats it as empty too.
  Base::UniqueHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid);
  Base::UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  HANDLE raw = event.Get();
  Base::UniqueHandle moved(std::move(event));
  EXPECT_FALSE(event);
  EXPECT_EQ(moved.Get(), raw);
  moved.Reset();
  DWORD flags = 0;
  // The raw value was copied before the move, so the test can ask Windows about the handle after
  // its owner closed it.
  EXPECT_FALSE(GetHandleInformation(raw, &flags));  // closed

  Base::MemoryDC dc;
  ASSERT_NE(dc.Get(), nullptr);
  Base::UniqueBitmap bitmap(CreateBitmap(4, 4, 1, 32, nullptr));
  ASSERT_TRUE(bitmap);
  const HGDIOBJ original = GetCurrentObject(dc, OBJ_BITMAP);
  {
    // The scope has to end before the bitmap is reset, because GDI does not delete a bitmap that
    // is still selected into a device context.
    Base::SelectObjectScope select(dc, bitmap);
    EXPECT_TRUE(select.Selected());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), original);
  HBITMAP bmp = bitmap.Get();
  bitmap.Reset();
  EXPECT_EQ(GetObjectType(bmp), 0u);  // deleted

  Base::GdiplusSession gdiplus;
  EXPECT_TRUE(gdiplus.Ok());
}

}  // namespace
