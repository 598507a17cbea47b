// CConnectionPoint (IConnectionPoint), the snapshot enumerators
// IEnumConnections and IEnumConnectionPoints, and the map lookups behind an
// object's IConnectionPointContainer.
#include "platform/ole/ConnectionPoint.h"

#include <utility>

namespace {

// Element policies of the snapshot enumerator: how an element gains and drops
// its reference when it is copied into or out of the snapshot.
struct ConnectDataPolicy {
  using Enum = IEnumConnections;
  using Elem = CONNECTDATA;
  static const IID& Iid() { return IID_IEnumConnections; }
  // Overwrites the target without releasing what it held, so the target must be empty or raw
  // output memory. The added reference belongs to whoever receives the copy.
  static void Copy(Elem& to, const Elem& from) {
    to = from;
    if (to.pUnk) to.pUnk->AddRef();
  }
  // Clears the pointer after the release, so a second Drop of the same element does nothing.
  static void Drop(Elem& e) {
    if (e.pUnk) e.pUnk->Release();
    e.pUnk = nullptr;
  }
};

// A point's AddRef forwards to its owner, so each element held here keeps the whole owning object
// alive, not just the point.
struct ConnectionPointPolicy {
  using Enum = IEnumConnectionPoints;
  using Elem = IConnectionPoint*;
  static const IID& Iid() { return IID_IEnumConnectionPoints; }
  static void Copy(Elem& to, const Elem& from) {
    to = from;
    if (to) to->AddRef();
  }
  static void Drop(Elem& e) {
    if (e) e->Release();
    e = nullptr;
  }
};

// A snapshot enumerator of its own identity and reference count (1 at birth).
// Its elements carry references, so whatever they belong to outlives it.
template <typename Policy>
class SnapshotEnum final : public Policy::Enum {
 public:
  using Elem = typename Policy::Elem;

  // The caller's items need not carry references of their own; Copy takes one for each element
  // here. Resizing first gives Copy null elements to overwrite.
  SnapshotEnum(const std::vector<Elem>& items, size_t pos) : m_pos(pos) {
    m_items.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) Policy::Copy(m_items[i], items[i]);
  }
  ~SnapshotEnum() {
    for (Elem& e : m_items) Policy::Drop(e);
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, Policy::Iid())) {
      *ppv = static_cast<typename Policy::Enum*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG r = InterlockedDecrement(&m_ref);
    // The result comes from the local r, because m_ref no longer exists after the delete.
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }

  // COM rule: pceltFetched may be null only when one element is asked for.
  STDMETHODIMP Next(ULONG celt, Elem* rgelt, ULONG* pceltFetched) override {
    if (pceltFetched) *pceltFetched = 0;
    // The count is already zeroed at this point, so a caller that ignores the error still sees no
    // elements.
    if (!rgelt || (celt != 1 && !pceltFetched)) return E_POINTER;
    ULONG got = 0;
    // Each element handed out carries its own reference, which the caller must release. With three
    // items and m_pos at 2, Next(5) delivers one element, reports 1 and returns S_FALSE.
    while (got < celt && m_pos < m_items.size()) {
      Policy::Copy(rgelt[got], m_items[m_pos]);
      ++got;
      ++m_pos;
    }
    if (pceltFetched) *pceltFetched = got;
    return got == celt ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG celt) override {
    // m_pos never passes the size, so this cannot wrap, and comparing with the rest avoids an
    // overflow in m_pos + celt. With three items and m_pos at 1, Skip(2) reaches the end with
    // S_OK, while Skip(3) also stops there but returns S_FALSE.
    const size_t left = m_items.size() - m_pos;
    if (celt > left) {
      m_pos = m_items.size();
      return S_FALSE;
    }
    m_pos += celt;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    m_pos = 0;
    return S_OK;
  }
  // The clone starts at the current position, holds its own references and moves independently
  // from then on.
  STDMETHODIMP Clone(typename Policy::Enum** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    try {
      *ppEnum = new SnapshotEnum(m_items, m_pos);
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::vector<Elem> m_items;
  size_t m_pos;
  LONG m_ref = 1;
};

// Must run before a point is given out: while a point has no owner, its AddRef and Release count
// nothing. Repeating it with the same pointers changes nothing.
void BindPoints(const CConnectionPointList& points, IUnknown* owner,
                IConnectionPointContainer* container) {
  for (CConnectionPoint* p : points) p->SetOwner(owner, container);
}

}  // namespace

CConnectionPoint::CConnectionPoint() = default;

CConnectionPoint::~CConnectionPoint() {
  // The owner normally disconnects in its teardown; this catches the rest.
  std::vector<IUnknown*> sinks;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The lists are emptied under the lock and the sinks released after it, since std::mutex is
    // not recursive and a Release may call back. OnAdvise is not called, because the derived class
    // is already destroyed here.
    sinks.swap(m_sinks);
    m_cookies.clear();
  }
  for (IUnknown* s : sinks) s->Release();
}

int CConnectionPoint::GetMaxConnections() { return -1; }

void CConnectionPoint::OnAdvise(BOOL) {}

IUnknown* CConnectionPoint::GetFirstConnection() const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_sinks.empty()) return nullptr;
  // The reference is taken under the lock; otherwise an Unadvise on the owner's thread could
  // release the sink between the read and the AddRef.
  m_sinks.front()->AddRef();
  return m_sinks.front();
}

void CConnectionPoint::SetOwner(IUnknown* controllingUnknown, IConnectionPointContainer* container) {
  m_pOwner = controllingUnknown;
  m_pContainer = container;
}

void CConnectionPoint::DisconnectAll() {
  std::vector<IUnknown*> sinks;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    sinks.swap(m_sinks);
    m_cookies.clear();
  }
  // Released outside the lock: a sink's Release may call back into us.
  for (IUnknown* s : sinks) {
    s->Release();
    // Told once per sink, when both lists are already empty.
    OnAdvise(FALSE);
  }
}

STDMETHODIMP CConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CConnectionPoint::AddRef() { return m_pOwner ? m_pOwner->AddRef() : 1; }

STDMETHODIMP_(ULONG) CConnectionPoint::Release() { return m_pOwner ? m_pOwner->Release() : 1; }

STDMETHODIMP CConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = GetIID();
  return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = m_pContainer;
  if (!m_pContainer) return E_UNEXPECTED;
  m_pContainer->AddRef();
  return S_OK;
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  if (!pUnkSink) return E_POINTER;
  // The virtual call is made before the lock is taken, so an override may use the point's locking
  // methods.
  const int limit = GetMaxConnections();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (limit >= 0 && m_sinks.size() >= static_cast<size_t>(limit)) return CONNECT_E_ADVISELIMIT;
  }
  IUnknown* sink = nullptr;
  // Foreign code, so it runs without the lock. The reference it returns is the one the list keeps
  // until the sink is disconnected.
  if (FAILED(pUnkSink->QueryInterface(GetIID(), reinterpret_cast<void**>(&sink))) || !sink) {
    return CONNECT_E_CANNOTCONNECT;
  }
  DWORD cookie = 0;
  try {
    std::lock_guard<std::mutex> guard(m_lock);
    cookie = m_nextCookie++;
    // Zero is skipped on wraparound because a failed Advise reports 0 as its cookie: after
    // 0xFFFFFFFF the counter goes on at 1.
    if (m_nextCookie == 0) m_nextCookie = 1;
    m_sinks.push_back(sink);
    try {
      m_cookies.push_back(cookie);
    } catch (...) {
      // Takes the sink back out so that both lists keep the same length and index i still means
      // the same connection in each.
      m_sinks.pop_back();
      throw;
    }
  } catch (...) {
    sink->Release();
    return E_OUTOFMEMORY;
  }
  *pdwCookie = cookie;
  // The connection is complete and the lock is free, so an override may look at the list or call
  // back into the point.
  OnAdvise(TRUE);
  return S_OK;
}

STDMETHODIMP CConnectionPoint::Unadvise(DWORD dwCookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_cookies.size(); ++i) {
      if (m_cookies[i] == dwCookie) {
        // Both entries go at the same index and the advise order survives: with cookies 1, 2, 3,
        // Unadvise(2) leaves 1, 3.
        sink = m_sinks[i];
        m_sinks.erase(m_sinks.begin() + static_cast<std::ptrdiff_t>(i));
        m_cookies.erase(m_cookies.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  if (!sink) return CONNECT_E_NOCONNECTION;
  sink->Release();
  OnAdvise(FALSE);
  return S_OK;
}

STDMETHODIMP CConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  try {
    std::vector<CONNECTDATA> items;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      items.reserve(m_sinks.size());
      // These copies hold no references yet; the enumerator's constructor adds them after the lock
      // is gone. That relies on Advise and Unadvise running on this same thread.
      for (size_t i = 0; i < m_sinks.size(); ++i) items.push_back(CONNECTDATA{m_sinks[i], m_cookies[i]});
    }
    *ppEnum = new SnapshotEnum<ConnectDataPolicy>(items, 0);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT FindConnectionPointInMap(const CConnectionPointList& points, IUnknown* owner,
                                 IConnectionPointContainer* container, REFIID riid,
                                 IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  // Has to precede the AddRef below, which would otherwise not reach the owner.
  BindPoints(points, owner, container);
  for (CConnectionPoint* p : points) {
    // The first match in map order wins, so a base class's point hides a later one with the same
    // interface id.
    if (IsEqualIID(p->GetIID(), riid)) {
      p->AddRef();
      *ppCP = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsInMap(const CConnectionPointList& points, IUnknown* owner,
                                  IConnectionPointContainer* container,
                                  IEnumConnectionPoints** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  // Bound first so that the references the snapshot takes are counted on the owner.
  BindPoints(points, owner, container);
  try {
    std::vector<IConnectionPoint*> items(points.begin(), points.end());
    *ppEnum = new SnapshotEnum<ConnectionPointPolicy>(items, 0);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
