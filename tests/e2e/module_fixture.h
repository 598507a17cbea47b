// Shared by the end-to-end tests: the built module beside the test, its
// registration through the system's regsvr32, and registry reads.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// <folder of this test>\Navrel.OCX
std::string ModulePath();
// Runs regsvr32 /s (and /u when unregister) on the module; its exit code,
// or -1 when it could not be started or did not end within 30 s.
int RunRegsvr32(bool unregister);
// The default value of HKEY_CLASSES_ROOT\<key> (or the named value); false
// when the key or value is missing.
bool ReadClassesRootValue(const std::string& key, const char* valueName, std::string* value);
bool ClassesRootKeyExists(const std::string& key);

}  // namespace e2e
