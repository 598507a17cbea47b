// Connection helpers of the host.
#include "host/Connections.h"

#include "host/ComRef.h"

namespace Host {
namespace {

// Finds a control's connection point by interface id and connects or disconnects sinks on it.
// AdviseSink and UnadviseSink look the point up afresh on each call, so only the cookie must be
// remembered between them. SinkConnections keeps that cookie with the control and the id, and
// holds one reference on the control per entry until its Unadvise has returned.
HRESULT FindPoint(IUnknown* control, REFIID iid, ComRef<IConnectionPoint>& point) {
  if (!control) return E_POINTER;
  ComRef<IConnectionPointContainer> container;
  HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  if (FAILED(hr)) return hr;
  if (!container) return E_NOINTERFACE;
  hr = container->FindConnectionPoint(iid, point.Put());
  // Success without a point becomes an error, so callers may use the pointer after checking the
  // HRESULT alone.
  if (SUCCEEDED(hr) && !point) hr = CONNECT_E_CANNOTCONNECT;
  return hr;
}

}  // namespace

HRESULT AdviseSink(IUnknown* control, REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  ComRef<IConnectionPoint> point;
  HRESULT hr = FindPoint(control, iid, point);
  if (FAILED(hr)) return hr;
  DWORD got = 0;
  hr = point->Advise(sink, &got);
  if (SUCCEEDED(hr)) *cookie = got;
  return hr;
}

HRESULT UnadviseSink(IUnknown* control, REFIID iid, DWORD cookie) {
  ComRef<IConnectionPoint> point;
  const HRESULT hr = FindPoint(control, iid, point);
  if (FAILED(hr)) return hr;
  return point->Unadvise(cookie);
}

SinkConnections::~SinkConnections() { UnadviseAll(); }

HRESULT SinkConnections::Advise(IUnknown* control, REFIID iid, IUnknown* sink) {
  DWORD cookie = 0;
  const HRESULT hr = AdviseSink(control, iid, sink, &cookie);
  if (FAILED(hr)) return hr;
  // Without a stored entry the cookie would be lost and the connection could not be undone, so a
  // failed push_back unadvises at once. The reference is added only when the entry exists.
  try {
    m_connections.push_back(Connection{control, iid, cookie});
  } catch (...) {
    UnadviseSink(control, iid, cookie);
    return E_OUTOFMEMORY;
  }
  control->AddRef();
  return hr;
}

HRESULT SinkConnections::Unadvise(REFIID iid) {
  for (size_t i = m_connections.size(); i-- > 0;) {
    if (m_connections[i].iid != iid) continue;
    // Copied and erased before calling out, so a callback into this object finds the entry gone
    // and may change the vector.
    const Connection c = m_connections[i];
    m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
    const HRESULT hr = UnadviseSink(c.control, c.iid, c.cookie);
    c.control->Release();
    return hr;
  }
  return S_FALSE;
}

HRESULT SinkConnections::UnadviseAll() {
  HRESULT first = S_OK;
  while (!m_connections.empty()) {
    const Connection c = m_connections.back();
    m_connections.pop_back();
    const HRESULT hr = UnadviseSink(c.control, c.iid, c.cookie);
    c.control->Release();
    if (FAILED(hr) && first == S_OK) first = hr;
  }
  return first;
}

bool SinkConnections::IsConnected(REFIID iid) const {
  for (const Connection& c : m_connections) {
    if (c.iid == iid) return true;
  }
  return false;
}

}  // namespace Host
