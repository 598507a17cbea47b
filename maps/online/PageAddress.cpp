// Page and tile addresses, the default-route test and the user agent.
#include "maps/online/PageAddress.h"

#include <urlmon.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the file address and tile query of the map pages, tests the routing table for a default
// route, and adds the product to the browser's user agent. FileAddress works on the ANSI bytes and
// escapes few of them, while the query encoder converts to UTF-8 first and escapes all but a short
// list. The route reader is a replaceable pointer, atomic so that it can be exchanged while
// another thread loads it. ApplyUserAgent lets UserAgentWithProduct decide and sets the text only
// when it differs.
std::atomic<Maps::RouteTableReader> g_routeReader{&GetIpForwardTable};

constexpr char kHex[] = "0123456789ABCDEF";

// A space, 0x20, becomes %20. The unsigned type keeps both table indices within 0 to 15.
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

std::string ToUtf8(const CString& text) {
  // Goes through UTF-16, as Windows has no direct conversion. The explicit lengths keep a
  // terminator out of the counts, and empty text leaves here with 0.
  const int wide = ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), nullptr, 0);
  if (wide <= 0) return std::string();
  std::vector<wchar_t> w(static_cast<size_t>(wide));
  ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), w.data(), wide);
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

CString Maps::FileAddress(const CString& path) {
  std::string out = "file:///";
  const char* p = path;
  for (int i = 0; i < path.GetLength(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative, pass the test for controls and be
    // escaped.
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\\') {
      out += '/';
    } else if (c == '%' || c == '#' || c == '?' || c == ' ' || c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return CString(out.c_str(), static_cast<int>(out.size()));
}

CString Maps::PercentEncodeQueryValue(const CString& text) {
  const std::string utf8 = ToUtf8(text);
  std::string out;
  out.reserve(utf8.size() * 3);
  for (unsigned char c : utf8) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      std::strchr("-._~\\/:", c) != nullptr;
    // strchr also finds the terminating zero of its list, so a zero byte needs its own test to be
    // escaped.
    if (keep && c != 0) out += static_cast<char>(c);
    else AppendEscaped(out, c);
  }
  return CString(out.c_str(), static_cast<int>(out.size()));
}

CString Maps::OfflineTilesQuery(const CString& tilesFolder) {
  return CString("&TilesPath=file:///") + PercentEncodeQueryValue(tilesFolder) +
         "/${z}/${x}/${y}.png";
}

Maps::RouteTableReader Maps::SetRouteTableReader(RouteTableReader reader) {
  // Null puts the system function back, and the previous reader is returned so that a caller can
  // restore it.
  return g_routeReader.exchange(reader != nullptr ? reader : &GetIpForwardTable);
}

bool Maps::HasDefaultRoute() {
  // Loaded once, so that the size query and the read use the same reader.
  const RouteTableReader read = g_routeReader.load();
  ULONG size = 0;
  if (read(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size < sizeof(DWORD))
    return false;
  std::vector<BYTE> buffer;
  try {
    buffer.resize(size);
  } catch (...) {
    return false;
  }
  auto* table = reinterpret_cast<PMIB_IPFORWARDTABLE>(buffer.data());
  if (read(table, &size, FALSE) != NO_ERROR) return false;
  // The row count comes from outside: never past the buffer.
  const size_t fits = (buffer.size() - offsetof(MIB_IPFORWARDTABLE, table)) / sizeof(MIB_IPFORWARDROW);
  const size_t rows = table->dwNumEntries < fits ? table->dwNumEntries : fits;
  for (size_t i = 0; i < rows; ++i) {
    if (table->table[i].dwForwardDest == 0) return true;
  }
  return false;
}

CString Maps::UserAgentWithProduct(const CString& userAgent) {
  const CString tail = CString("; ") + kUserAgentProduct + ")";
  const int length = userAgent.GetLength();
  if (length == 0 || userAgent[length - 1] != ')') return userAgent;
  if (length >= tail.GetLength() && userAgent.Right(tail.GetLength()) == tail) return userAgent;
  return userAgent.Left(length - 1) + tail;
}

bool Maps::ApplyUserAgent() {
  std::vector<char> buffer(256, '\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  HRESULT hr = ::ObtainUserAgentString(0, buffer.data(), &size);
  // One retry with the size the call asked for, as long as it is larger than before and below 64
  // KB.
  if (hr == E_OUTOFMEMORY && size > buffer.size() && size < 65536) {
    buffer.assign(size + 1, '\0');
    size = static_cast<DWORD>(buffer.size());
    hr = ::ObtainUserAgentString(0, buffer.data(), &size);
  }
  if (FAILED(hr)) return false;
  buffer.back() = '\0';
  const CString current(buffer.data());
  const CString wanted = UserAgentWithProduct(current);
  if (wanted == current) return true;
  return SUCCEEDED(::UrlMkSetSessionOption(URLMON_OPTION_USERAGENT,
                                           const_cast<char*>(static_cast<const char*>(wanted)),
                                           static_cast<DWORD>(wanted.GetLength()), 0));
}
