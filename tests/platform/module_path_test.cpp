// The module file helpers: the path narrow and wide, the folder cut after
// its last separator, a path past MAX_PATH read whole, and no module at all.
#include "platform/ModulePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModulePath, PathsAndFolderOfThisExecutable) {
  char expected[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(nullptr, expected, MAX_PATH), 0u);
  const std::string path = Base::GetModuleFilePath(nullptr);
  EXPECT_EQ(path, expected);
  const std::wstring wide = Base::GetModuleFilePathW(nullptr);
  EXPECT_EQ(std::string(wide.begin(), wide.end()), path) << "the test folder's name is ASCII";

  const std::string folder = Base::GetModuleFolder(nullptr);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(path.compare(0, folder.size(), folder), 0);
  EXPECT_EQ(path.find_first_of("\\/", folder.size()), std::string::npos) << "cut at the last separator";
}

TEST(ModulePath, NoModuleGivesEmpty) {
  // An address inside this frame is no module's handle.
  int local = 0;
  const auto notModule = reinterpret_cast<HMODULE>(&local);
  EXPECT_EQ(Base::GetModuleFilePath(notModule), "");
  EXPECT_EQ(Base::GetModuleFilePathW(notModule), L"");
  EXPECT_EQ(Base::GetModuleFolder(notModule), "");
}

// A copy of this executable loaded from a folder deeper than MAX_PATH: its
// name must come back whole, not cut at the first buffer.
TEST(ModulePath, PathLongerThanMaxPathComesBackWhole) {
  // Only the wide calls take a path past MAX_PATH.
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  std::wstring folder = std::wstring(L"\\\\?\\") + temp + L"navrel_long_" + std::to_wstring(::GetCurrentProcessId());
  std::vector<std::wstring> made;
  for (int depth = 0; depth == 0 || folder.size() < MAX_PATH + 40; ++depth) {
    if (depth > 0) folder += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + depth));
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    made.push_back(folder);
  }
  const std::wstring copy = folder + L"\\copy.exe";
  ASSERT_TRUE(::CopyFileW(Base::GetModuleFilePathW(nullptr).c_str(), copy.c_str(), FALSE));
  HMODULE module = ::LoadLibraryExW(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  const DWORD loadError = ::GetLastError();
  if (module != nullptr) {
    const std::string path = Base::GetModuleFilePath(module);
    EXPECT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    ASSERT_GE(path.size(), 9u);
    EXPECT_EQ(path.substr(path.size() - 9), "\\copy.exe");
    EXPECT_EQ(Base::GetModuleFilePathW(module).size(), path.size());
    EXPECT_EQ(Base::GetModuleFolder(module), path.substr(0, path.size() - 8));
    ::FreeLibrary(module);
  }
  ::DeleteFileW(copy.c_str());
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::RemoveDirectoryW(it->c_str());
  ASSERT_NE(module, nullptr) << "the copy did not load: " << loadError;
}

}  // namespace
