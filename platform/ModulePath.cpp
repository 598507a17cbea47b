// Base::GetModuleFilePath and GetModuleFolder: GetModuleFileName asked again
// with a doubled buffer while it truncates.
#include "platform/ModulePath.h"

namespace Base {

namespace {

DWORD ModuleFileName(HMODULE module, char* buffer, DWORD size) {
  return ::GetModuleFileNameA(module, buffer, size);
}
DWORD ModuleFileName(HMODULE module, wchar_t* buffer, DWORD size) {
  return ::GetModuleFileNameW(module, buffer, size);
}

// A result that fills the buffer was cut: MAX_PATH doubled seven times
// (33 280) holds the longest path the system makes.
template <class Char>
std::basic_string<Char> ModulePath(HMODULE module) {
  std::basic_string<Char> path(MAX_PATH, Char());
  for (;;) {
    const DWORD n = ModuleFileName(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::basic_string<Char>();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 32768) return std::basic_string<Char>();
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::string GetModuleFilePath(HMODULE module) { return ModulePath<char>(module); }

std::wstring GetModuleFilePathW(HMODULE module) { return ModulePath<wchar_t>(module); }

std::string GetModuleFolder(HMODULE module) {
  const std::string path = GetModuleFilePath(module);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace Base
