// Connection points: CConnectionPoint (IConnectionPoint with a fixed interface
// id and an unbounded list of sinks in advise order), its IEnumConnections,
// and the container side (FindConnectionPoint, IEnumConnectionPoints) over an
// object's connection map, which each class extends after its base's points.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <mutex>
#include <vector>

class CConnectionPoint;

// An object's connection points in map order: a class appends its own points
// after those of its base (see DECLARE_CONNECTION_MAP below).
using CConnectionPointList = std::vector<CConnectionPoint*>;

// One connection point, embedded as a member of the object that offers it.
// Its AddRef and Release forward to that object's controlling unknown, so a
// point lives exactly as long as its owner; QueryInterface answers only the
// point's own IUnknown and IConnectionPoint. All methods run on the owner's
// apartment thread, except GetFirstConnection, which any thread may call.
class CConnectionPoint : public IConnectionPoint {
 public:
  CConnectionPoint();
  virtual ~CConnectionPoint();
  CConnectionPoint(const CConnectionPoint&) = delete;
  CConnectionPoint& operator=(const CConnectionPoint&) = delete;

  // The interface a sink must offer to connect; fixed for the point's life.
  virtual REFIID GetIID() = 0;
  // At most this many sinks at once; negative means unbounded (the default).
  virtual int GetMaxConnections();
  // Told after a sink was connected (true) or disconnected (false).
  virtual void OnAdvise(BOOL bAdvise);

  // The connected sinks in advise order; each entry is the pointer that the
  // sink's QueryInterface gave for GetIID(), owned by the point. Valid until
  // the next Advise or Unadvise on the owner's thread.
  const std::vector<IUnknown*>& GetConnections() const { return m_sinks; }
  // The first connected sink with a reference added for the caller, or null.
  IUnknown* GetFirstConnection() const;

  // Binds the point to its owner; the owner's container does this before it
  // hands the point out. Neither pointer is referenced.
  void SetOwner(IUnknown* controllingUnknown, IConnectionPointContainer* container);
  // Disconnects every sink (the owner calls this when it is torn down).
  void DisconnectAll();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IConnectionPoint
  // E_POINTER for a null out pointer.
  STDMETHODIMP GetConnectionInterface(IID* pIID) override;
  // The owner's container with a reference added; E_UNEXPECTED before SetOwner.
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
  // Keeps the sink's answer for GetIID(); CONNECT_E_CANNOTCONNECT when it has
  // none, CONNECT_E_ADVISELIMIT at the limit. Cookies are nonzero, unique per
  // point and never reused.
  STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
  // CONNECT_E_NOCONNECTION for a cookie that names no current connection.
  STDMETHODIMP Unadvise(DWORD dwCookie) override;
  // A snapshot in advise order; each CONNECTDATA's pUnk carries a reference.
  STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

 private:
  // Parallel lists: m_sinks[i] was connected with m_cookies[i].
  std::vector<IUnknown*> m_sinks;
  std::vector<DWORD> m_cookies;
  DWORD m_nextCookie = 1;
  // Guards the lists against GetFirstConnection from another thread.
  mutable std::mutex m_lock;
  IUnknown* m_pOwner = nullptr;
  IConnectionPointContainer* m_pContainer = nullptr;
};

// The container side over a connection map. `owner` and `container` are bound
// into every point of the list before it is handed out.
// FindConnectionPoint: E_POINTER for a null out pointer (which is cleared
// first otherwise), CONNECT_E_NOCONNECTION for an interface no point offers.
HRESULT FindConnectionPointInMap(const CConnectionPointList& points, IUnknown* owner,
                                 IConnectionPointContainer* container, REFIID riid,
                                 IConnectionPoint** ppCP);
// A snapshot of every point in map order.
HRESULT EnumConnectionPointsInMap(const CConnectionPointList& points, IUnknown* owner,
                                  IConnectionPointContainer* container,
                                  IEnumConnectionPoints** ppEnum);

// Connection map of a class: its points after those of its base class.
//   class VMyCtrl : public COleControl { ... DECLARE_CONNECTION_MAP() ... };
//   BEGIN_CONNECTION_MAP(VMyCtrl, COleControl)
//     CONNECTION_POINT(m_xMySinkConnPt)
//   END_CONNECTION_MAP()
#define DECLARE_CONNECTION_MAP() \
 protected:                      \
  void GetConnectionMap(CConnectionPointList& points) override;

#define BEGIN_CONNECTION_MAP(theClass, baseClass)                 \
  void theClass::GetConnectionMap(CConnectionPointList& points) { \
    baseClass::GetConnectionMap(points);

#define CONNECTION_POINT(member) points.push_back(&member);

#define END_CONNECTION_MAP() }
