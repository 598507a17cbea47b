// INI profile reads and writes, and the numbered-key lists.
#include "util/ProfileUtil.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/NumberText.h"
#include "util/ProfileReader.h"
#include "util/TextUtil.h"

namespace {

constexpr int kFullPathSize = 261;

// The file made absolute; false when that fails (the caller then gives its
// default or reports failure).
bool AbsoluteProfilePath(const char* file, char (&out)[kFullPathSize]) {
  if (!file || !*file) return false;
  return _fullpath(out, file, kFullPathSize) != nullptr;
}

int StepAt(const char* p, UINT codePage) {
  return (Base::Mb::IsLeadByte(static_cast<unsigned char>(*p), codePage) && p[1] != '\0') ? 2 : 1;
}

std::string ListKey(const char* name, int index) {
  return std::string(name) + "_" + std::to_string(index);
}

std::string CountKey(const char* name) { return std::string(name) + "_Count"; }

}  // namespace

int IniReadInt(const char* file, const char* section, const char* key, int defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  return static_cast<int>(
      GetPrivateProfileIntA(section, key, defaultValue, path));
}

bool IniReadBool(const char* file, const char* section, const char* key, bool defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  return GetPrivateProfileIntA(section, key, defaultValue ? 1 : 0, path) != 0;
}

float IniReadFloat(const char* file, const char* section, const char* key, float defaultValue) {
  std::string defaultText = Base::FormatFixed(defaultValue, 10, 10);
  if (defaultText.size() > 127) defaultText.resize(127);
  char path[kFullPathSize];
  char value[128];
  if (section && key && AbsoluteProfilePath(file, path)) {
    GetPrivateProfileStringA(section, key, defaultText.c_str(), value, sizeof value, path);
  } else {
    CopyTextBounded(value, defaultText.c_str(), sizeof value - 1);
  }
  const double number = Base::TextToDouble(value);
  // Out-of-range doubles become infinities rather than an undefined conversion.
  if (number > FLT_MAX) return HUGE_VALF;
  if (number < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(number);
}

uint32_t IniReadHex(const char* file, const char* section, const char* key, uint32_t defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  // The default as decimal text, so a missing key reads back as it exactly.
  char defaultText[16];
  snprintf(defaultText, sizeof defaultText, "%lu", static_cast<unsigned long>(defaultValue));
  std::vector<char> value(2048);
  GetPrivateProfileStringA(section, key, defaultText, value.data(), static_cast<DWORD>(value.size()),
                           path);
  return static_cast<uint32_t>(strtoul(value.data(), nullptr, 0));
}

void IniReadString(const char* file, const char* section, const char* key, char* buffer,
                   int bufferSize, const char* defaultText) {
  if (!buffer || bufferSize <= 0) return;
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) {
    CopyTextBounded(buffer, defaultText, bufferSize - 1);
    return;
  }
  GetPrivateProfileStringA(section, key, defaultText ? defaultText : "", buffer,
                           static_cast<DWORD>(bufferSize), path);
}

CString& IniReadStringList(CString& text, const char* file, const char* section, const char* name) {
  // The system's string read strips enclosing quotes, which the list needs
  // to undo its quoting exactly; the reader keeps the stored form.
  text = VProfileReader(file).ReadStringList(section, name);
  return text;
}

bool IniWriteInt(const char* file, const char* section, const char* key, int value) {
  char number[16];
  snprintf(number, sizeof number, "%d", value);
  return IniWriteString(file, section, key, number);
}

bool IniWriteBool(const char* file, const char* section, const char* key, bool value) {
  return IniWriteString(file, section, key, value ? "1" : "0");
}

bool IniWriteFloat(const char* file, const char* section, const char* key, double value) {
  return IniWriteString(file, section, key, Base::FormatFixed(value, 10, 10).c_str());
}

bool IniWriteString(const char* file, const char* section, const char* key, const char* text) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return false;
  return WritePrivateProfileStringA(section, key, text ? text : "", path) != FALSE;
}

bool IniWriteStringList(const char* file, const char* section, const char* name, const char* text) {
  if (!name) return false;
  if (!text) text = "";
  const int length = static_cast<int>(strlen(text));
  // Every line fits whole, also one made only of double quotes.
  std::vector<char> quoted(static_cast<size_t>(length) * 2 + 3);
  bool allWritten = true;
  int lineNumber = 1;
  const char* lineStart = text;
  const char* p = text;
  for (;;) {
    if (*p != '\0' && *p != '\r' && *p != '\n') {
      p += StepAt(p, CP_ACP);
      continue;
    }
    QuoteProfileValue(quoted.data(), lineStart, static_cast<int>(quoted.size()),
                      static_cast<int>(p - lineStart));
    allWritten &= IniWriteString(file, section, ListKey(name, lineNumber).c_str(), quoted.data());
    if (*p == '\0') {
      allWritten &= IniWriteInt(file, section, CountKey(name).c_str(), lineNumber);
      return allWritten;
    }
    // CR LF and LF CR end one line only.
    const char first = *p++;
    if ((first == '\r' && *p == '\n') || (first == '\n' && *p == '\r')) ++p;
    lineStart = p;
    ++lineNumber;
  }
}

bool ParseProfileValue(const char*& position, CString& value, UINT codePage) {
  value.Empty();
  if (!position) return true;
  const char* p = position;
  auto atEnd = [&p] { return *p == '\0' || *p == '\n'; };
  std::string out;
  while (!atEnd() && (*p == '\t' || *p == ' ' || *p == ',')) ++p;
  if (atEnd() || *p == ';') {
    position = p;
    return true;
  }
  if (*p != '"') {
    while (!atEnd()) {
      const int step = StepAt(p, codePage);
      out.append(p, static_cast<size_t>(step));
      p += step;
    }
    position = p;
    value = CString(out.c_str(), static_cast<int>(out.size()));
    return true;
  }
  ++p;
  bool closed = false;
  while (!atEnd()) {
    if (*p == '"') {
      if (p[1] == '"') {
        out += '"';
        p += 2;
        continue;
      }
      ++p;
      closed = true;
      break;
    }
    const int step = StepAt(p, codePage);
    out.append(p, static_cast<size_t>(step));
    p += step;
  }
  position = p;
  value = CString(out.c_str(), static_cast<int>(out.size()));
  return closed;
}

void QuoteProfileValue(char* buffer, const char* line, int capacity, int lineLength, UINT codePage) {
  if (!buffer || capacity <= 0) return;
  int used = 0;
  auto put = [&](const char* bytes, int count) {
    if (used + count > capacity - 1) return false;
    memcpy(buffer + used, bytes, static_cast<size_t>(count));
    used += count;
    return true;
  };
  bool fits = put("\"", 1);
  for (int i = 0; fits && line && i < lineLength;) {
    int step = StepAt(line + i, codePage);
    if (i + step > lineLength) step = 1;
    fits = line[i] == '"' && step == 1 ? put("\"\"", 2) : put(line + i, step);
    i += step;
  }
  if (fits) put("\"", 1);
  buffer[used] = '\0';
}
