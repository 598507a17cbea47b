// CCmdTarget: the base of every COM object and window of the module. It holds
// the reference count (starting at 1, the creator's reference), the interface
// table chained from each class to its base, the nested interface parts that
// forward IUnknown to their owner, and command routing by id (command and
// update-UI handlers) with CCmdUI. The module's live-object count lives here
// too, because every COM object of the module takes part in it.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "platform/CString.h"

class CCmdTarget;
class CCmdUI;
class CWnd;

// ---------------------------------------------------------------------------
// Module lock: the count of live COM objects and server locks that
// DllCanUnloadNow reads. COM object classes (the control, property pages,
// page sites) call AfxOleLockApp in their constructor and AfxOleUnlockApp in
// their destructor; CCmdTarget does not do it by itself, since plain windows
// are CCmdTargets too.
void AfxOleLockApp();
void AfxOleUnlockApp();
// True when no object and no lock is alive.
BOOL AfxOleCanExitApp();
// The current count (for tests and diagnostics).
LONG AfxOleGetLockCount();

// ---------------------------------------------------------------------------
// Interface table. Each class that answers interfaces lists its nested parts
// in a static table; the table points to the base class's table, so a lookup
// walks from the most derived class to CCmdTarget.
struct AFX_INTERFACEMAP_ENTRY {
  const IID* piid;                       // null ends the table
  IUnknown* (*pfnGetPart)(CCmdTarget*);  // the part inside the object
};

struct AFX_INTERFACEMAP {
  const AFX_INTERFACEMAP* pBaseMap;  // null at CCmdTarget
  const AFX_INTERFACEMAP_ENTRY* pEntries;
};

// In the class declaration.
#define DECLARE_INTERFACE_MAP()                                              \
 public:                                                                     \
  static const AFX_INTERFACEMAP interfaceMap;                                \
  const AFX_INTERFACEMAP* GetInterfaceMap() const override { return &interfaceMap; } \
                                                                             \
 private:                                                                    \
  static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[];                   \
                                                                             \
 public:

// In the .cpp file:
//   BEGIN_INTERFACE_MAP(CMyObject, CCmdTarget)
//     INTERFACE_PART(CMyObject, IID_IPropertyPage, PropertyPage)
//   END_INTERFACE_MAP()
#define BEGIN_INTERFACE_MAP(theClass, baseClass)                                          \
  const AFX_INTERFACEMAP theClass::interfaceMap = {&baseClass::interfaceMap,              \
                                                   theClass::_interfaceEntries};          \
  const AFX_INTERFACEMAP_ENTRY theClass::_interfaceEntries[] = {
#define INTERFACE_PART(theClass, iid, localClass)                                          \
  {&(iid), [](CCmdTarget* p) -> IUnknown* {                                                \
     return static_cast<IUnknown*>(&static_cast<theClass*>(p)->m_x##localClass);           \
   }},
#define END_INTERFACE_MAP() \
  {nullptr, nullptr}        \
  }                         \
  ;

// Nested interface part "X" + name, a member m_x<name> of the owner. Its
// IUnknown methods forward to the owner's ExternalXxx, so the object has one
// identity and one reference count. Usage in the class declaration:
//   BEGIN_INTERFACE_PART(PropertyPage, IPropertyPage)
//     STDMETHOD(SetPageSite)(IPropertyPageSite*) override;
//     ...
//   END_INTERFACE_PART(PropertyPage)
// and in a method: METHOD_PROLOGUE(VOlePropertyPage, PropertyPage) gives pThis.
#define BEGIN_INTERFACE_PART(localClass, baseInterface)                                    \
  class X##localClass : public baseInterface {                                             \
   public:                                                                                 \
    explicit X##localClass(CCmdTarget* owner) noexcept : m_pOwner(owner) {}                \
    X##localClass(const X##localClass&) = delete;                                          \
    X##localClass& operator=(const X##localClass&) = delete;                               \
    STDMETHOD_(ULONG, AddRef)() override { return CCmdTarget::PartAddRef(m_pOwner); }      \
    STDMETHOD_(ULONG, Release)() override { return CCmdTarget::PartRelease(m_pOwner); }    \
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override {                           \
      return CCmdTarget::PartQueryInterface(m_pOwner, iid, ppv);                           \
    }                                                                                      \
    CCmdTarget* const m_pOwner;

#define END_INTERFACE_PART(localClass) \
  }                                    \
  m_x##localClass{this};               \
  friend class X##localClass;

// Inside a part's method: the owning object as its own class.
#define METHOD_PROLOGUE(theClass, localClass)          \
  theClass* pThis = static_cast<theClass*>(m_pOwner); \
  (void)pThis;

// ---------------------------------------------------------------------------
// Command routing.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

typedef void (CCmdTarget::*AFX_PMSG)();
typedef void (CCmdTarget::*AFX_PMSG_W)(UINT);
typedef BOOL (CCmdTarget::*AFX_PMSG_BW)(UINT);
typedef void (CCmdTarget::*AFX_PMSG_UI)(CCmdUI*);

struct AFX_CMDMAP_ENTRY;

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;                    // set for plain command handlers
  const AFX_CMDMAP_ENTRY* pEntry;  // the entry that matched
};

enum AfxCmdSig {
  AfxSig_end = 0,
  AfxSig_vv,      // void OnCommand()
  AfxSig_vw,      // void OnCommandRange(UINT nID)
  AfxSig_bw,      // BOOL OnCommandEx(UINT nID): FALSE lets routing go on
  AfxSig_vCmdUI,  // void OnUpdate(CCmdUI*)
};

// One entry of a class's command table; one handler field is set, by nSig.
struct AFX_CMDMAP_ENTRY {
  UINT nID = 0;      // first id
  UINT nLastID = 0;  // last id of a range (== nID for one command)
  int nCode = 0;     // CN_COMMAND or CN_UPDATE_COMMAND_UI
  AfxCmdSig nSig = AfxSig_end;
  AFX_PMSG pfnV = nullptr;
  AFX_PMSG_W pfnW = nullptr;
  AFX_PMSG_BW pfnBW = nullptr;
  AFX_PMSG_UI pfnUI = nullptr;
};

struct AFX_CMDMAP {
  const AFX_CMDMAP* pBaseMap;  // null at CCmdTarget
  const AFX_CMDMAP_ENTRY* pEntries;
};

#define DECLARE_COMMAND_MAP()                                             \
 public:                                                                  \
  static const AFX_CMDMAP commandMap;                                     \
  const AFX_CMDMAP* GetCommandMap() const override { return &commandMap; } \
                                                                          \
 private:                                                                 \
  static const AFX_CMDMAP_ENTRY _commandEntries[];                        \
                                                                          \
 public:

// In the .cpp file (a derived class's own handlers come before its base's):
//   BEGIN_COMMAND_MAP(CMyWnd, CWnd)
//     ON_COMMAND(40001, &CMyWnd::OnMaps)
//     ON_UPDATE_COMMAND_UI(40001, &CMyWnd::OnUpdateMaps)
//   END_COMMAND_MAP()
#define BEGIN_COMMAND_MAP(theClass, baseClass)                                       \
  const AFX_CMDMAP theClass::commandMap = {&baseClass::commandMap,                   \
                                           theClass::_commandEntries};               \
  const AFX_CMDMAP_ENTRY theClass::_commandEntries[] = {
#define ON_COMMAND(id, memberFxn)                                                 \
  {.nID = static_cast<UINT>(id), .nLastID = static_cast<UINT>(id), .nCode = CN_COMMAND, \
   .nSig = AfxSig_vv, .pfnV = static_cast<AFX_PMSG>(memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                       \
  {.nID = static_cast<UINT>(id), .nLastID = static_cast<UINT>(idLast),                 \
   .nCode = CN_COMMAND, .nSig = AfxSig_vw, .pfnW = static_cast<AFX_PMSG_W>(memberFxn)},
#define ON_COMMAND_EX(id, memberFxn)                                                   \
  {.nID = static_cast<UINT>(id), .nLastID = static_cast<UINT>(id), .nCode = CN_COMMAND, \
   .nSig = AfxSig_bw, .pfnBW = static_cast<AFX_PMSG_BW>(memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                            \
  {.nID = static_cast<UINT>(id), .nLastID = static_cast<UINT>(id),                      \
   .nCode = CN_UPDATE_COMMAND_UI, .nSig = AfxSig_vCmdUI,                                \
   .pfnUI = static_cast<AFX_PMSG_UI>(memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                              \
  {.nID = static_cast<UINT>(id), .nLastID = static_cast<UINT>(idLast),                  \
   .nCode = CN_UPDATE_COMMAND_UI, .nSig = AfxSig_vCmdUI,                                \
   .pfnUI = static_cast<AFX_PMSG_UI>(memberFxn)},
#define END_COMMAND_MAP()     \
  {.nSig = AfxSig_end}        \
  }                       \
  ;

// ---------------------------------------------------------------------------
class CCmdTarget {
 public:
  CCmdTarget() noexcept = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget();

  // Reference counting and lookup on the object itself.
  ULONG InternalAddRef();
  // At 0 calls OnFinalRelease (which deletes the object by default).
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(const IID* iid, void** ppv);

  // The same through the controlling unknown when the object is aggregated.
  ULONG ExternalAddRef();
  ULONG ExternalRelease();
  HRESULT ExternalQueryInterface(const IID* iid, void** ppv);

  // The object's IUnknown: the outer one when aggregated, else the first
  // interface part (no reference added). Null for an object without parts.
  IUnknown* GetControllingUnknown();
  // The part answering iid, or null; no reference added. IID_IUnknown gives
  // the first part of the most derived table that has one.
  IUnknown* GetInterface(const void* iid);
  // Runs before the tables: a class may answer interfaces dynamically.
  virtual IUnknown* GetInterfaceHook(const void* iid);

  // Called when the last reference goes; deletes the object by default.
  virtual void OnFinalRelease();

  // Routes a command (CN_COMMAND) or an update request (CN_UPDATE_COMMAND_UI,
  // pExtra a CCmdUI*) to this object's handler for nID. With pHandlerInfo
  // given, only tells whether a handler exists (fills it, runs nothing).
  // TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  virtual const AFX_INTERFACEMAP* GetInterfaceMap() const { return &interfaceMap; }
  virtual const AFX_CMDMAP* GetCommandMap() const { return &commandMap; }

  static const AFX_INTERFACEMAP interfaceMap;
  static const AFX_CMDMAP commandMap;

  // Used by the nested parts' IUnknown methods.
  static ULONG PartAddRef(CCmdTarget* owner) { return owner->ExternalAddRef(); }
  static ULONG PartRelease(CCmdTarget* owner) { return owner->ExternalRelease(); }
  static HRESULT PartQueryInterface(CCmdTarget* owner, REFIID iid, void** ppv) {
    return owner->ExternalQueryInterface(&iid, ppv);
  }

  // Reference count; 1 after construction (the creator's reference).
  volatile LONG m_dwRef = 1;
  // Set when the object is aggregated; not owned.
  IUnknown* m_pOuterUnknown = nullptr;

 private:
  static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[];
  static const AFX_CMDMAP_ENTRY _commandEntries[];
};

// ---------------------------------------------------------------------------
// The state of one command during an update request. Handlers call Enable,
// SetCheck, SetRadio and SetText; subclasses decide where the state goes (a
// menu item, a toolbar button, an OLECMD entry).
class CCmdUI {
 public:
  CCmdUI() noexcept = default;
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 off, 1 on, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(const char* lpszText);

  // Asks pTarget's update handler for m_nID; when none exists and
  // bDisableIfNoHndler is set, a command without a command handler is
  // disabled. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  HMENU m_hMenu = nullptr;    // menu of the item, when the item is one
  CWnd* m_pOther = nullptr;   // window of the item, when the item is one
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};
