// The resource-string cache behind LoadResString.
#include "framework/ResStringCache.h"

#include <map>

namespace {

// Ordered, node-based: references to the strings survive later insertions.
std::map<UINT, CString>& Cache() {
  static std::map<UINT, CString> cache;
  return cache;
}

}  // namespace

const CString& LoadResString(UINT id) {
  auto& cache = Cache();
  if (auto found = cache.find(id); found != cache.end()) return found->second;
  if (id != 0) {
    CString text;
    if (text.LoadString(id)) return cache.emplace(id, std::move(text)).first->second;
  }
  return cache.try_emplace(0, "Unknown resource ID").first->second;
}
