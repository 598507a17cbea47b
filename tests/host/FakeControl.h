// A small in-place OLE control for the host tests, registered in-process
// with CoRegisterClassObject under a private class id. It does what a
// standard windowed control does towards its container and records what it
// was told; what it records lives in a FakeControlState that outlives it.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/CallLog.h"

// Rectangles in test expectations (global, where the lookup for RECT finds them).
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace HostTest {

// {6C0C9E51-8F0B-4E7A-9A53-3D1F27C4B801}
inline constexpr CLSID CLSID_FakeControl = {
    0x6c0c9e51, 0x8f0b, 0x4e7a, {0x9a, 0x53, 0x3d, 0x1f, 0x27, 0xc4, 0xb8, 0x01}};
inline constexpr const char* kFakeControlClassId = "{6C0C9E51-8F0B-4E7A-9A53-3D1F27C4B801}";

struct FakeControlOptions {
  DWORD miscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
                     OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT;
  HRESULT doVerbResult = S_OK;     // a failure is returned before anything is done
  UINT consumedKey = VK_F5;        // TranslateAccelerator answers S_OK for this key
  bool leakSiteOnClose = false;    // keeps one extra reference on the client site
  COLORREF paintColor = RGB(0, 128, 255);
  // Interface ids of the connection points it offers.
  std::vector<IID> connectionPoints;
};

struct FakeControlState {
  Host::CallLog log;  // "IOleObject::DoVerb", ...
  bool alive = false;
  bool destroyed = false;
  HWND window = nullptr;
  RECT lastPosRect{};
  RECT lastClipRect{};
  int setObjectRectsCalls = 0;
  std::vector<UINT> acceleratorKeys;  // keys offered to TranslateAccelerator
  std::vector<UINT> windowKeys;       // WM_KEYDOWN that reached the window procedure
  bool sawUserMode = false;           // USERMODE read from the site in SetClientSite
  bool userMode = false;
  SIZEL extent{};
};

// Registers the class object while alive; every object it makes records into
// the given state.
class FakeControlRegistration {
 public:
  FakeControlRegistration(std::shared_ptr<FakeControlState> state, FakeControlOptions options);
  ~FakeControlRegistration();
  HRESULT result() const { return m_hr; }

 private:
  IClassFactory* m_factory = nullptr;
  DWORD m_cookie = 0;
  HRESULT m_hr = E_FAIL;
};

// The first sink connected on iid's point of a live fake control, or null.
IUnknown* FirstSink(const FakeControlState& state, REFIID iid);

}  // namespace HostTest
