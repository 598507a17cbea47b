// ChooseFileToOpen over GetOpenFileNameA/W, and the filter conversion.
#include "util/OpenFileDialog.h"

#include <algorithm>
#include <vector>

#include "util/LocaleSaver.h"

namespace {

// Long paths too: no cut at MAX_PATH.
constexpr size_t kFileBufferSize = 32768;

BOOL ShowDialog(OPENFILENAMEA* ofn) { return ::GetOpenFileNameA(ofn); }
BOOL ShowDialog(OPENFILENAMEW* ofn) { return ::GetOpenFileNameW(ofn); }

template <class Char>
std::basic_string<Char> Filter(const Char* bars) {
  std::basic_string<Char> filter = bars != nullptr ? bars : std::basic_string<Char>();
  std::replace(filter.begin(), filter.end(), Char('|'), Char());
  // Two NULs end the list whatever the text ended with (c_str adds the last).
  filter.push_back(Char());
  filter.push_back(Char());
  return filter;
}

template <class Ofn, class Char>
bool Choose(HWND owner, std::basic_string<Char>& path, const VOpenFileOptions<Char>& options) {
  std::vector<Char> file(kFileBufferSize, Char());
  // A path too long for the buffer is not offered as the initial name.
  if (path.size() < file.size()) std::copy(path.begin(), path.end(), file.begin());
  Ofn ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = options.filter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = options.initialFolder;
  ofn.lpstrDefExt = options.defaultExtension;
  ofn.Flags = options.flags;
  BOOL chosen = FALSE;
  {
    VLocaleSaver locale;
    chosen = ShowDialog(&ofn);
  }
  if (!chosen) return false;
  path = file.data();
  return true;
}

}  // namespace

bool ChooseFileToOpen(HWND owner, std::string& path, const VOpenFileOptions<char>& options) {
  return Choose<OPENFILENAMEA>(owner, path, options);
}

bool ChooseFileToOpen(HWND owner, std::wstring& path, const VOpenFileOptions<wchar_t>& options) {
  return Choose<OPENFILENAMEW>(owner, path, options);
}

std::string FileDialogFilter(const char* bars) { return Filter(bars); }

std::wstring FileDialogFilter(const wchar_t* bars) { return Filter(bars); }
