// VLocaleSaver: keeps the C run-time locale across code that may change it,
// such as the system file dialogs: the locale at construction is set back
// when the saver ends.
#pragma once

#include <string>

class VLocaleSaver {
 public:
  VLocaleSaver() { Save(); }
  VLocaleSaver(const VLocaleSaver&) = delete;
  VLocaleSaver& operator=(const VLocaleSaver&) = delete;
  ~VLocaleSaver();

  // Takes the current locale again as the one to set back.
  void Save();

  // The current locale name for all categories (setlocale(LC_ALL, null)),
  // empty when there is none. Returns out.
  static std::string& GetCurrentLocale(std::string& out);

 private:
  std::string m_strLocale;
};
