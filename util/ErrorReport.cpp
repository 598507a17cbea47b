// Error report with source location.
#include "util/ErrorReport.h"

#include <atomic>
#include <string>

#include "util/TextUtil.h"

namespace {

// Builds a message with its source location, shows it through the function held here, and throws
// once that function returns; tests can swap the function from any thread because the pointer is
// atomic.
std::atomic<VMessageBoxFunction> g_messageBox{nullptr};

}  // namespace

VMessageBoxFunction SetErrorMessageBoxFunction(VMessageBoxFunction function) {
  return g_messageBox.exchange(function);
}

void ThrowWithLocation(const char* message, const char* sourceFile, int line) {
  std::string text = message ? message : "";
  text += "\nin file:";
  text += sourceFile ? sourceFile : "";
  text += ", line:";
  text += std::to_string(line);
  char shown[1024];
  CopyTextBounded(shown, text.c_str(), 1023);
  VMessageBoxFunction show = g_messageBox.load();
  if (!show) show = MessageBoxA;
  // The null caption gives the system's default error title.
  show(nullptr, shown, nullptr, MB_OK);
  throw 1;
}
