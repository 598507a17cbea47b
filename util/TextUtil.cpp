// Code-page conversions, bounded multibyte copies and small text parsers.
#include "util/TextUtil.h"

#include <cstring>

#include "platform/CString.h"
#include "util/NumberText.h"

wchar_t* MbToWide(wchar_t* buffer, const char* text, int capacity, UINT codePage) {
  // A capacity of 0 would turn the call into a size query that "succeeds".
  if (!buffer || capacity <= 0) return nullptr;
  buffer[0] = L'\0';
  if (!text) return nullptr;
  if (MultiByteToWideChar(codePage, 0, text, -1, buffer, capacity) == 0) {
    buffer[0] = L'\0';  // a failed call may leave an unterminated part
    return nullptr;
  }
  return buffer;
}

char* WideToMb(char* buffer, const wchar_t* text, int capacity, UINT codePage) {
  if (!buffer || capacity <= 0) return nullptr;
  buffer[0] = '\0';
  if (!text) return nullptr;
  if (WideCharToMultiByte(codePage, 0, text, -1, buffer, capacity, nullptr, nullptr) == 0) {
    buffer[0] = '\0';
    return nullptr;
  }
  return buffer;
}

namespace {

// Bytes of source [0, n) that form whole characters and fit in room bytes.
int WholeCharsThatFit(const char* source, int length, int room, UINT codePage) {
  int used = 0;
  while (used < length) {
    const int step = Base::Mb::CharLength(source, length, used, codePage);
    if (used + step > room) break;
    used += step;
  }
  return used;
}

}  // namespace

void CopyTextBounded(char* destination, const char* source, int limit, UINT codePage) {
  if (!destination) return;
  if (limit < 0) limit = 0;
  if (!source) {
    destination[0] = '\0';
    return;
  }
  const int length = static_cast<int>(strnlen(source, static_cast<size_t>(limit) + 2));
  const int used = WholeCharsThatFit(source, length, limit, codePage);
  memmove(destination, source, static_cast<size_t>(used));
  destination[used] = '\0';
}

void AppendTextBounded(char* destination, const char* source, int limit, UINT codePage) {
  if (!destination || !source) return;
  if (limit < 0) limit = 0;
  const int present = static_cast<int>(strnlen(destination, static_cast<size_t>(limit) + 1));
  if (present >= limit) return;  // full already: leave the text as it is
  const int room = limit - present;
  const int length = static_cast<int>(strnlen(source, static_cast<size_t>(room) + 2));
  const int used = WholeCharsThatFit(source, length, room, codePage);
  memmove(destination + present, source, static_cast<size_t>(used));
  destination[present + used] = '\0';
}

void ParseDoublePair(const char* text, double& first, double& second) {
  if (!text || !strchr(text, ';')) return;
  // ';' (0x3B) is never the second byte of a double-byte character, so the
  // text can be cut bytewise.
  double* outputs[2] = {&first, &second};
  int token = 0;
  const char* p = text;
  while (*p && token < 2) {
    while (*p == ';') ++p;
    if (!*p) break;
    const char* tokenEnd = strchr(p, ';');
    if (!tokenEnd) tokenEnd = p + strlen(p);
    const std::string piece(p, tokenEnd);
    double value = 0.0;
    if (Base::ScanDouble(piece.c_str(), value)) *outputs[token] = value;
    ++token;
    p = tokenEnd;
  }
}

int GetTypeNameStringId(int32_t kind) {
  if (kind >= 1 && kind <= 38) return kind + 19;
  if (kind == 4096) return 58;
  return 0;
}
