// The C run-time locale saver.
#include "util/LocaleSaver.h"

#include <clocale>

VLocaleSaver::~VLocaleSaver() {
  // An empty name would select the user's default locale instead of the
  // saved one, so nothing is set then.
  if (!m_strLocale.empty()) setlocale(LC_ALL, m_strLocale.c_str());
  m_strLocale.clear();
}

void VLocaleSaver::Save() { GetCurrentLocale(m_strLocale); }

std::string& VLocaleSaver::GetCurrentLocale(std::string& out) {
  const char* name = setlocale(LC_ALL, nullptr);
  out = name ? name : "";
  return out;
}
