// COleObjectFactory, the module's class-object entry points, and the
// registry helpers for controls, property pages and type libraries.
#include "platform/ole/ObjectFactory.h"

#include <new>

#include "platform/ole/Module.h"

namespace {

// Serves COM class objects from a linked list of factories and writes or removes the registry
// entries that lead COM to the module. Each factory links itself into the list when built and
// unlinks itself when destroyed; class lookup, registration of all factories and the unload test
// walk that same list. A request goes from AfxDllGetClassObject to the matching factory, whose
// CreateInstance makes the object and hands out the interface. The registration functions build on
// the small key helpers below and turn exceptions into FALSE, so none reaches their callers.
COleObjectFactory* g_pFirstFactory = nullptr;

// Writes a text value (name null: the key's default value) under HKCR.
bool SetKeyValue(const CString& keyPath, const char* name, const char* value) {
  // RegCreateKeyExA opens the key if it exists and otherwise creates it with any missing parents,
  // so registering again overwrites the old values.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const char* text = value != nullptr ? value : "";
  // The size of a REG_SZ value includes the terminating zero, hence the + 1; an empty text is
  // stored as one byte.
  const LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(lstrlenA(text) + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// The default value of an HKCR key; empty when absent.
CString GetKeyValue(const CString& keyPath) {
  // A value that does not fit makes the query fail and so reads as empty. The callers here compare
  // the result with a class id of 38 characters, far below the limit.
  char buffer[512] = {};
  LONG size = sizeof(buffer);
  if (RegQueryValueA(HKEY_CLASSES_ROOT, keyPath, buffer, &size) != ERROR_SUCCESS) return CString();
  buffer[sizeof(buffer) - 1] = '\0';
  return CString(buffer);
}

// An absent key counts as deleted, so unregistering twice still succeeds.
bool DeleteTree(const CString& keyPath) {
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, keyPath);
  if (rc == ERROR_FILE_NOT_FOUND) return true;
  if (rc != ERROR_SUCCESS) return false;
  // RegDeleteTree empties the key; remove the key itself as well.
  const LONG rc2 = RegDeleteKeyA(HKEY_CLASSES_ROOT, keyPath);
  return rc2 == ERROR_SUCCESS || rc2 == ERROR_FILE_NOT_FOUND;
}

// "NAVREL.NavrelCtrl.110" -> "NAVREL.NavrelCtrl"; unchanged without a
// numeric last part.
CString VersionIndependentProgID(const CString& progId) {
  const int dot = progId.ReverseFind('.');
  // ReverseFind gives -1 without a dot; a leading dot (0) would leave an empty name and a trailing
  // one has no digits after it. All three return the text as it is.
  if (dot <= 0 || dot == progId.GetLength() - 1) return progId;
  for (int i = dot + 1; i < progId.GetLength(); ++i) {
    // One character that is not a digit is enough to keep the whole name: "App.Ctrl.2a" stays,
    // "App.Ctrl.2" becomes "App.Ctrl".
    if (progId[i] < '0' || progId[i] > '9') return progId;
  }
  return progId.Left(dot);
}

// Null means that neither flag is set and WriteServerKeys writes no ThreadingModel value. COM runs
// a class without that value in the process's main single-threaded apartment.
const char* ThreadingModel(int nRegFlags) {
  const bool apartment = (nRegFlags & afxRegApartmentThreading) != 0;
  const bool free = (nRegFlags & afxRegFreeThreading) != 0;
  if (apartment && free) return "Both";
  if (free) return "Free";
  if (apartment) return "Apartment";
  return nullptr;
}

// The fallback is used when the string resource cannot be loaded; with a null fallback the name
// may end up empty, which SetKeyValue accepts.
CString LoadTypeName(UINT id, const char* fallback) {
  CString name;
  if (!name.LoadString(id) && fallback != nullptr) name = fallback;
  return name;
}

bool WriteServerKeys(HINSTANCE hInstance, const CString& clsidKey, int nRegFlags,
                     CString* pModulePath) {
  const CString path = AfxGetModulePath(hInstance);
  if (path.IsEmpty()) return false;
  if (pModulePath != nullptr) *pModulePath = path;
  bool ok = SetKeyValue(clsidKey + "\\InprocServer32", nullptr, path);
  if (const char* model = ThreadingModel(nRegFlags)) {
    // The write stands to the left of && so that it runs even when ok is already false. The
    // registration functions below use the same order: one failure is remembered but does not skip
    // the remaining keys.
    ok = SetKeyValue(clsidKey + "\\InprocServer32", "ThreadingModel", model) && ok;
  }
  return ok;
}

std::wstring Widen(const CString& text) { return Base::MbToWide(text, text.GetLength(), CP_ACP); }

}  // namespace

// ---------------------------------------------------------------------------
CString AfxStringFromGuid(REFGUID guid) {
  // Gives the 38-character registry form with braces and upper-case digits. The first two bytes of
  // Data4 form the fourth group and the other six the last, as in
  // {00000000-0000-0000-C000-000000000046} for IUnknown.
  CString text;
  text.Format("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
              static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
              guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
              guid.Data4[6], guid.Data4[7]);
  return text;
}

// ---------------------------------------------------------------------------
BEGIN_INTERFACE_MAP(COleObjectFactory, CCmdTarget)
  INTERFACE_PART(COleObjectFactory, IID_IClassFactory, ClassFactory)
END_INTERFACE_MAP()

COleObjectFactory::COleObjectFactory(REFCLSID clsid, AFX_CREATEPROC pfnCreate,
                                     BOOL bMultiInstance, const char* lpszProgID)
    : m_clsid(clsid), m_pfnCreate(pfnCreate), m_bMultiInstance(bMultiInstance),
      m_lpszProgID(lpszProgID) {
  // Appended, so the list keeps the order in which the factories were built.
  COleObjectFactory** link = &g_pFirstFactory;
  while (*link != nullptr) link = &(*link)->m_pNextFactory;
  *link = this;
}

COleObjectFactory::~COleObjectFactory() {
  // Walking the links instead of the objects lets the first factory be removed in the same way as
  // a later one: *link is either the list head or the previous factory's m_pNextFactory.
  for (COleObjectFactory** link = &g_pFirstFactory; *link != nullptr;
       link = &(*link)->m_pNextFactory) {
    if (*link == this) {
      *link = m_pNextFactory;
      break;
    }
  }
}

// The base version has nothing to register and reports success, so such a factory does not make
// UpdateRegistryAll fail.
BOOL COleObjectFactory::UpdateRegistry(BOOL) { return TRUE; }

COleObjectFactory* COleObjectFactory::GetFirstFactory() { return g_pFirstFactory; }

// A factory that fails or throws does not stop the ones after it; the result is TRUE if none
// failed, and also for an empty list.
BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
  BOOL all = TRUE;
  for (COleObjectFactory* f = g_pFirstFactory; f != nullptr; f = f->m_pNextFactory) {
    BOOL ok = FALSE;
    try {
      ok = f->UpdateRegistry(bRegister);
    } catch (...) {
      ok = FALSE;
    }
    if (!ok) all = FALSE;
  }
  return all;
}

CCmdTarget* COleObjectFactory::OnCreateObject() {
  return m_pfnCreate != nullptr ? m_pfnCreate() : nullptr;
}

COleObjectFactory* COleObjectFactory::FindFactory(REFCLSID clsid) {
  for (COleObjectFactory* f = g_pFirstFactory; f != nullptr; f = f->m_pNextFactory) {
    if (IsEqualCLSID(f->m_clsid, clsid)) return f;
  }
  return nullptr;
}

STDMETHODIMP COleObjectFactory::XClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                             void** ppvObject) {
  // The interface part is nested in the factory, so this recovers pThis, the enclosing
  // COleObjectFactory, from the part's own address.
  METHOD_PROLOGUE(COleObjectFactory, ClassFactory)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // Refused before anything is created; *ppvObject is already null by then, as COM expects on
  // failure.
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  CCmdTarget* object = nullptr;
  try {
    // The create function is foreign code, and an exception must not cross the COM call; a throw
    // is handled like a null result.
    object = pThis->OnCreateObject();
  } catch (...) {
    object = nullptr;
  }
  if (object == nullptr) {
    // A registered class whose objects this module cannot make (yet).
    if (pThis->m_pfnCreate == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    return E_OUTOFMEMORY;
  }
  // On success the interface holds its own reference, so the release that follows leaves the
  // object to the caller. If riid is not supported, that release drops the last reference and the
  // error is returned with a null pointer.
  const HRESULT hr = object->InternalQueryInterface(&riid, ppvObject);
  // The creator's reference goes; without the interface the object goes too.
  object->InternalRelease();
  return hr;
}

STDMETHODIMP COleObjectFactory::XClassFactory::LockServer(BOOL fLock) {
  // The lock is counted for the module as a whole, not for this factory.
  if (fLock) AfxOleLockApp();
  else AfxOleUnlockApp();
  return S_OK;
}

HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  COleObjectFactory* factory = COleObjectFactory::FindFactory(rclsid);
  if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  // A successful query adds a reference to the factory itself, which AfxDllCanUnloadNow later sees
  // as a count above 1. An unsupported riid returns the query's error.
  return factory->InternalQueryInterface(&riid, ppv);
}

HRESULT AfxDllCanUnloadNow() {
  // Live objects and locks are asked about first; the loop below then covers class objects, whose
  // resting count is 1, the factory's own reference.
  if (!AfxOleCanExitApp()) return S_FALSE;
  for (COleObjectFactory* f = COleObjectFactory::GetFirstFactory(); f != nullptr;
       f = f->GetNextFactory()) {
    // A caller still holds the class object: its calls would land in unloaded code.
    if (f->m_dwRef > 1) return S_FALSE;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, const char* pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags,
                                DWORD dwMiscStatus, REFGUID tlid, WORD wVerMajor,
                                WORD wVerMinor) {
  try {
    const CString clsidText = AfxStringFromGuid(clsid);
    const CString clsidKey = "CLSID\\" + clsidText;
    // The ProgID serves as the display name if the type name resource cannot be loaded.
    const CString typeName = LoadTypeName(idTypeName, pszProgID);
    CString path;
    bool ok = SetKeyValue(clsidKey, nullptr, typeName);
    ok = WriteServerKeys(hInstance, clsidKey, nRegFlags, &path) && ok;
    if (pszProgID != nullptr && pszProgID[0] != '\0') {
      const CString progId = pszProgID;
      // For "NAVREL.NavrelCtrl.110" this is "NAVREL.NavrelCtrl": both names get a CLSID key, and
      // CurVer under the shorter one points back to the full one.
      const CString independent = VersionIndependentProgID(progId);
      ok = SetKeyValue(clsidKey + "\\ProgID", nullptr, progId) && ok;
      ok = SetKeyValue(clsidKey + "\\VersionIndependentProgID", nullptr, independent) && ok;
      ok = SetKeyValue(progId, nullptr, typeName) && ok;
      ok = SetKeyValue(progId + "\\CLSID", nullptr, clsidText) && ok;
      // A ProgID without a numeric last part gives the same text twice, and its keys were written
      // just above; a CurVer would then point to itself.
      if (independent != progId) {
        ok = SetKeyValue(independent, nullptr, typeName) && ok;
        ok = SetKeyValue(independent + "\\CLSID", nullptr, clsidText) && ok;
        ok = SetKeyValue(independent + "\\CurVer", nullptr, progId) && ok;
      }
    }
    // The presence of this key marks the class as a control, so its value can be empty; the same
    // goes for Insertable.
    ok = SetKeyValue(clsidKey + "\\Control", nullptr, "") && ok;
    if ((nRegFlags & afxRegInsertable) != 0) {
      ok = SetKeyValue(clsidKey + "\\Insertable", nullptr, "") && ok;
    }
    CString bitmap;
    // The module path and the resource id, separated by a comma, such as "C:\Bin\Nav.ocx, 5" for
    // idBitmap 5.
    bitmap.Format("%s, %u", path.GetString(), idBitmap);
    ok = SetKeyValue(clsidKey + "\\ToolboxBitmap32", nullptr, bitmap) && ok;
    CString misc;
    misc.Format("%lu", static_cast<unsigned long>(dwMiscStatus));
    // The key's own value is the default for all drawing aspects; subkey 1 holds the flags for
    // DVASPECT_CONTENT, so dwMiscStatus applies to that aspect alone.
    ok = SetKeyValue(clsidKey + "\\MiscStatus", nullptr, "0") && ok;
    ok = SetKeyValue(clsidKey + "\\MiscStatus\\1", nullptr, misc) && ok;
    ok = SetKeyValue(clsidKey + "\\TypeLib", nullptr, AfxStringFromGuid(tlid)) && ok;
    CString version;
    // Decimal here, so 11.0 is written "11.0", unlike the hexadecimal version key under TypeLib
    // that AfxOleUnregisterTypeLib opens.
    version.Format("%u.%u", static_cast<unsigned>(wVerMajor), static_cast<unsigned>(wVerMinor));
    ok = SetKeyValue(clsidKey + "\\Version", nullptr, version) && ok;
    return ok ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags) {
  try {
    const CString clsidKey = "CLSID\\" + AfxStringFromGuid(clsid);
    // A page has no ProgID to fall back on, so a missing type name leaves the key's value empty.
    bool ok = SetKeyValue(clsidKey, nullptr, LoadTypeName(idTypeName, nullptr));
    ok = WriteServerKeys(hInstance, clsidKey, nRegFlags, nullptr) && ok;
    return ok ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* pszProgID) {
  try {
    const CString clsidText = AfxStringFromGuid(clsid);
    // Removes the class key with everything registered beneath it; the ProgID keys lie outside it
    // and are handled separately.
    bool ok = DeleteTree("CLSID\\" + clsidText);
    if (pszProgID != nullptr && pszProgID[0] != '\0') {
      const CString progId = pszProgID;
      const CString independent = VersionIndependentProgID(progId);
      // Only ProgIDs that name this class: another class may own the name now.
      if (GetKeyValue(progId + "\\CLSID").CompareNoCase(clsidText) == 0) {
        ok = DeleteTree(progId) && ok;
      }
      // Tested on its own, because a newer version of the control may have taken over the shorter
      // name while the full ProgID still belongs to this class. An absent key reads as empty, does
      // not match and is no failure.
      if (independent != progId &&
          GetKeyValue(independent + "\\CLSID").CompareNoCase(clsidText) == 0) {
        ok = DeleteTree(independent) && ok;
      }
    }
    return ok ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, const char* pszFileName,
                           const char* pszHelpDir) {
  try {
    // Without a file name the type library is taken from the module's own resources.
    const CString path = pszFileName != nullptr ? CString(pszFileName) : AfxGetModulePath(hInstance);
    if (path.IsEmpty()) return FALSE;
    const std::wstring widePath = Widen(path);
    ITypeLib* typeLib = nullptr;
    // REGKIND_NONE loads without registering, so the library's id can be checked before the
    // registry is changed.
    if (FAILED(LoadTypeLibEx(widePath.c_str(), REGKIND_NONE, &typeLib)) || typeLib == nullptr) {
      return FALSE;
    }
    BOOL ok = FALSE;
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(typeLib->GetLibAttr(&attr)) && attr != nullptr) {
      // The result is kept in a bool because attr is no longer valid after ReleaseTLibAttr.
      const bool matches = IsEqualGUID(attr->guid, tlid) != 0;
      typeLib->ReleaseTLibAttr(attr);
      if (matches) {
        // Declared outside the if so that the buffer passed to RegisterTypeLib lives through the
        // call; without a help directory null is passed, not an empty text.
        std::wstring helpDir;
        if (pszHelpDir != nullptr) helpDir = Widen(pszHelpDir);
        ok = SUCCEEDED(RegisterTypeLib(typeLib, const_cast<LPOLESTR>(widePath.c_str()),
                                       pszHelpDir != nullptr ? const_cast<LPOLESTR>(helpDir.c_str())
                                                             : nullptr));
      }
    }
    typeLib->Release();
    return ok;
  } catch (...) {
    return FALSE;
  }
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid) {
  try {
    CString versionKey;
    // Version keys of type libraries are hexadecimal ("b.0" for 11.0).
    versionKey.Format("TypeLib\\%s\\%x.%x", AfxStringFromGuid(tlid).GetString(),
                      static_cast<unsigned>(wVerMajor), static_cast<unsigned>(wVerMinor));
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, versionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
      // Nothing registered under that version is already the goal.
      return TRUE;
    }
    // The key was opened just to learn whether it exists, and is closed before the version is
    // removed.
    RegCloseKey(key);
    // Takes the version as numbers, not as the hexadecimal text above, and removes the 64-bit
    // Windows entry for the given language.
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN64));
  } catch (...) {
    return FALSE;
  }
}
