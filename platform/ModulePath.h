// The file of a loaded module: its full path however long (the buffer grows
// past MAX_PATH up to the system's limit of long paths), narrow or wide, and
// its folder. One place for what the loaders, the type library and the
// module start-up each asked the system for.
#pragma once

#include <windows.h>

#include <string>

namespace Base {

// The module's full file name in the ANSI code page; empty when the system
// has none for it or it does not fit 33 280 characters.
std::string GetModuleFilePath(HMODULE module);
// The same in UTF-16, for callers that must not lose characters to the code page.
std::wstring GetModuleFilePathW(HMODULE module);

// The folder of the module's file with its trailing separator ("\" or "/");
// empty when the path is empty or has no separator.
std::string GetModuleFolder(HMODULE module);

}  // namespace Base
