// Addresses of the online map's pages: a file path as a file address, the
// tile-folder template of the offline page with the folder percent-encoded,
// the connectivity test and the browser's user agent.
#pragma once

#include <windows.h>
#include <iphlpapi.h>

#include "platform/CString.h"

namespace Maps {

// "file:///" and the path (ANSI code page) with backslashes as slashes; the
// characters that would end or escape the path of an address ('%', '#',
// '?', spaces, controls) percent-encoded, all others kept, so the browser
// opens a folder whose name holds them.
CString FileAddress(const CString& path);

// The text as UTF-8 (from the ANSI code page), every byte except letters,
// digits, "-._~", the separators '\' and '/' and the drive colon
// percent-encoded: safe as the value of a query parameter, which the page
// decodes.
CString PercentEncodeQueryValue(const CString& text);

// The query of the offline page after the tick query: "&TilesPath=file:///",
// the encoded folder and "/${z}/${x}/${y}.png" (the page fills in the tile).
CString OfflineTilesQuery(const CString& tilesFolder);

// The routing-table reader (GetIpForwardTable's signature), replaceable for tests.
using RouteTableReader = DWORD(WINAPI*)(PMIB_IPFORWARDTABLE table, PULONG size, BOOL order);
RouteTableReader SetRouteTableReader(RouteTableReader reader);

// True when the IPv4 routing table has a default route (destination 0.0.0.0).
bool HasDefaultRoute();

// The product the control adds to the browser's user agent.
constexpr const char* kUserAgentProduct = "Telmira";
// The user agent with "; Telmira" before its closing parenthesis; the text
// unchanged when it holds that already, or when it does not end in ")".
CString UserAgentWithProduct(const CString& userAgent);
// Gives the process's browser sessions that user agent; false when the
// browser's own could not be read or set. Repeating it changes nothing.
bool ApplyUserAgent();

}  // namespace Maps
