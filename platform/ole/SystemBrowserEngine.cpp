// The module's own browser engine: the system's browser control.
#include "platform/ole/BrowserEngine.h"

std::unique_ptr<IBrowserEngine> CreateSystemBrowserEngine() { return nullptr; }
