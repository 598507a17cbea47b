// COleObjectFactory: one class factory per creatable class, entered in the
// module's factory list when it is built; the module's DllGetClassObject and
// DllCanUnloadNow answer from that list. The registration helpers write and
// remove the standard keys of controls, property pages and type libraries.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "platform/CString.h"
#include "platform/ole/CmdTarget.h"

// Makes a new object with its creator's reference (m_dwRef 1); null on failure.
typedef CCmdTarget* (*AFX_CREATEPROC)();

class COleObjectFactory : public CCmdTarget {
 public:
  // Factories are module-lifetime objects (static storage); they enter the
  // module's list here and leave it in the destructor.
  COleObjectFactory(REFCLSID clsid, AFX_CREATEPROC pfnCreate, BOOL bMultiInstance,
                    const char* lpszProgID);
  ~COleObjectFactory() override;

  // Writes (TRUE) or removes (FALSE) the class's registry keys; the base
  // has nothing to write and answers TRUE.
  virtual BOOL UpdateRegistry(BOOL bRegister);
  // UpdateRegistry of every factory of the module; FALSE when one failed
  // (the others still run).
  static BOOL UpdateRegistryAll(BOOL bRegister);

  // The new object, through the creation function; may throw nothing out.
  virtual CCmdTarget* OnCreateObject();
  // The factory of a class id, or null.
  static COleObjectFactory* FindFactory(REFCLSID clsid);

  REFCLSID GetClassID() const { return m_clsid; }
  const char* GetProgID() const { return m_lpszProgID; }
  BOOL IsMultiInstance() const { return m_bMultiInstance; }
  // The module's factories in the order they were built.
  static COleObjectFactory* GetFirstFactory();
  COleObjectFactory* GetNextFactory() const { return m_pNextFactory; }

  // Static objects: the last Release must not delete them.
  void OnFinalRelease() override {}

  BEGIN_INTERFACE_PART(ClassFactory, IClassFactory)
    // No aggregation (CLASS_E_NOAGGREGATION); E_OUTOFMEMORY when the object
    // could not be made; else the QueryInterface result (the object is gone
    // again when it lacks riid).
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    // Counts in the module lock that DllCanUnloadNow reads.
    STDMETHOD(LockServer)(BOOL fLock) override;
  END_INTERFACE_PART(ClassFactory)

  DECLARE_INTERFACE_MAP()

 protected:
  CLSID m_clsid;
  AFX_CREATEPROC m_pfnCreate;
  BOOL m_bMultiInstance;
  const char* m_lpszProgID;  // not copied: a string literal of the class
  COleObjectFactory* m_pNextFactory = nullptr;
};

// The module's DllGetClassObject and DllCanUnloadNow.
// CLASS_E_CLASSNOTAVAILABLE for an unknown class id.
HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
// S_OK only when no object and no server lock is alive and nobody holds a
// class factory; else S_FALSE.
HRESULT AfxDllCanUnloadNow();

// Registration flags.
enum {
  afxRegDefault = 0x0000,
  afxRegInsertable = 0x0001,
  afxRegApartmentThreading = 0x0002,
  afxRegFreeThreading = 0x0004,
};

// Writes under HKEY_CLASSES_ROOT:
//   CLSID\{clsid} = type name (string idTypeName through the resource chain)
//     InprocServer32 = module path, ThreadingModel = Apartment (by nRegFlags)
//     ProgID = progId; VersionIndependentProgID = progId less its ".version"
//     Control; Insertable (afxRegInsertable only)
//     ToolboxBitmap32 = "module path, idBitmap"
//     MiscStatus = "0", MiscStatus\1 = decimal dwMiscStatus
//     TypeLib = {tlid}; Version = "major.minor"
//   progId = type name, progId\CLSID = {clsid}
//   version-independent ProgID = type name, \CLSID, \CurVer = progId
// FALSE when a key could not be written (what was written stays).
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, const char* pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags,
                                DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor);
// CLSID\{clsid} = page name, InprocServer32 = module path with ThreadingModel.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags = afxRegApartmentThreading);
// Removes CLSID\{clsid} with everything below it and, when pszProgID is
// given, the ProgID key and the version-independent one when it names this
// class. TRUE when nothing of it is left.
BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* pszProgID);
// Registers the type library of the module (its TYPELIB resource 1 through
// the module path), or of pszFileName when given. FALSE when it does not
// load, is not tlid, or could not be registered.
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, const char* pszFileName = nullptr,
                           const char* pszHelpDir = nullptr);
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 0, WORD wVerMinor = 0,
                             LCID lcid = 0);

// "{XXXXXXXX-XXXX-...}" of a GUID.
CString AfxStringFromGuid(REFGUID guid);
