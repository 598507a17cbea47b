// Connecting sink objects to a control's connection points, as the host does
// with its callback objects: find the point for an interface id, Advise, and
// later Unadvise with the cookie.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

namespace Host {

// Advises sink on the control's point for iid. The cookie is 0 on failure.
// The HRESULT of QueryInterface(IConnectionPointContainer),
// FindConnectionPoint or Advise, whichever failed.
HRESULT AdviseSink(IUnknown* control, REFIID iid, IUnknown* sink, DWORD* cookie);
HRESULT UnadviseSink(IUnknown* control, REFIID iid, DWORD cookie);

// The connections one host made, undone together (in reverse order) by
// UnadviseAll or the destructor. Holds a reference on the control while
// connections are open.
class SinkConnections {
 public:
  SinkConnections() = default;
  ~SinkConnections();
  SinkConnections(const SinkConnections&) = delete;
  SinkConnections& operator=(const SinkConnections&) = delete;

  HRESULT Advise(IUnknown* control, REFIID iid, IUnknown* sink);
  // Unadvises the connection for iid (the latest when there are several);
  // S_FALSE when there is none.
  HRESULT Unadvise(REFIID iid);
  // Unadvises everything; the first failure, else S_OK.
  HRESULT UnadviseAll();
  size_t Count() const { return m_connections.size(); }
  bool IsConnected(REFIID iid) const;

 private:
  struct Connection {
    IUnknown* control;  // referenced
    IID iid;
    DWORD cookie;
  };
  std::vector<Connection> m_connections;
};

}  // namespace Host
