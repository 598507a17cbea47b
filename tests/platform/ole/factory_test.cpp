// Tests of COleObjectFactory and the module entry points (creation, server
// locks, DllCanUnloadNow counts) and of the registry helpers, which write
// into the test's private Wine prefix and remove what they wrote.
#include <gtest/gtest.h>

#include <string>

#include "platform/ole/Module.h"
#include "platform/ole/ObjectFactory.h"

namespace {

// {6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F01}
const CLSID kTestClsid = {0x6e1c1a10, 0x5b0e, 0x4c55, {0x9f, 0x4a, 0x3d, 0x2b, 0x1c, 0x0a, 0x9f, 0x01}};
// {6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F02}
const CLSID kPageClsid = {0x6e1c1a10, 0x5b0e, 0x4c55, {0x9f, 0x4a, 0x3d, 0x2b, 0x1c, 0x0a, 0x9f, 0x02}};
// {6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F03}
const GUID kTestTlid = {0x6e1c1a10, 0x5b0e, 0x4c55, {0x9f, 0x4a, 0x3d, 0x2b, 0x1c, 0x0a, 0x9f, 0x03}};
// {6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F04}: no factory
const CLSID kUnknownClsid = {0x6e1c1a10, 0x5b0e, 0x4c55, {0x9f, 0x4a, 0x3d, 0x2b, 0x1c, 0x0a, 0x9f, 0x04}};

// Raised by the CTestObject constructor and lowered by its destructor, so a test can tell that an
// object was really deleted and not merely released.
int g_liveObjects = 0;

// A COM object that takes the module lock for its lifetime, as COM objects do.
class CTestObject : public CCmdTarget {
 public:
  CTestObject() {
    AfxOleLockApp();
    ++g_liveObjects;
  }
  ~CTestObject() override {
    --g_liveObjects;
    AfxOleUnlockApp();
  }
  static CCmdTarget* CreateObject() { return new CTestObject; }

  // The one interface of the object besides IUnknown. It reports kTestClsid, which lets the
  // creation test confirm that the pointer it got leads to this class.
  BEGIN_INTERFACE_PART(PersistObj, IPersist)
    STDMETHOD(GetClassID)(CLSID* pClassID) override {
      *pClassID = kTestClsid;
      return S_OK;
    }
  END_INTERFACE_PART(PersistObj)
  DECLARE_INTERFACE_MAP()
};

// With IPersist as the only entry, asking for any other interface, such as IOleObject, fails. The
// creation test uses that to reach the path where a new object must be thrown away.
BEGIN_INTERFACE_MAP(CTestObject, CCmdTarget)
  INTERFACE_PART(CTestObject, IID_IPersist, PersistObj)
END_INTERFACE_MAP()

COleObjectFactory g_testFactory(kTestClsid, &CTestObject::CreateObject, FALSE, "NavrelTest.Object.1");

// Follows the module's unload answer through everything that can hold it: a class object
// reference, a living object and a server lock. AfxDllCanUnloadNow returns S_FALSE while one of
// them is left and S_OK once all are gone. The first check demands a module without holders, so a
// lock leaked by an earlier test fails here.
TEST(ObjectFactory, CreateInstanceLockServerAndCanUnloadNow) {
  ASSERT_EQ(S_OK, AfxDllCanUnloadNow());
  // A non-null start value, so the null check proves that the failing call wrote the output. The
  // same trick is used for the later failures.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, AfxDllGetClassObject(kUnknownClsid, IID_IClassFactory, &out));
  EXPECT_EQ(nullptr, out);

  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK, AfxDllGetClassObject(kTestClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  // Somebody holds the class object: the module must stay.
  EXPECT_EQ(S_FALSE, AfxDllCanUnloadNow());

  out = reinterpret_cast<void*>(0x1);
  // The factory serves as the outer object merely because some non-null IUnknown is needed;
  // aggregation has to be refused whichever object it is.
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IPersist, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IPersist, nullptr));
  // Without the interface the new object goes again.
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IOleObject, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, g_liveObjects);

  IPersist* object = nullptr;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPersist, reinterpret_cast<void**>(&object)));
  EXPECT_EQ(1, g_liveObjects);
  CLSID clsid = {};
  EXPECT_EQ(S_OK, object->GetClassID(&clsid));
  EXPECT_TRUE(IsEqualCLSID(kTestClsid, clsid));
  EXPECT_EQ(1u, factory->Release());  // the factory's own reference stays
  EXPECT_EQ(S_FALSE, AfxDllCanUnloadNow());  // the object lives
  EXPECT_EQ(0u, object->Release());
  EXPECT_EQ(0, g_liveObjects);
  EXPECT_EQ(S_OK, AfxDllCanUnloadNow());

  ASSERT_EQ(S_OK, AfxDllGetClassObject(kTestClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  // The server lock must outlast the class object reference through which it was taken. After the
  // Release the lock alone keeps the module loaded, and a class object fetched anew can take it
  // off again.
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  factory->Release();
  EXPECT_EQ(S_FALSE, AfxDllCanUnloadNow());
  ASSERT_EQ(S_OK, AfxDllGetClassObject(kTestClsid, IID_IUnknown, reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  factory->Release();
  EXPECT_EQ(S_OK, AfxDllCanUnloadNow());
  EXPECT_EQ(&g_testFactory, COleObjectFactory::FindFactory(kTestClsid));
}

// ---------------------------------------------------------------------------
CString ReadValue(const CString& key, const char* name = nullptr) {
  // Reads a string value below HKEY_CLASSES_ROOT; a null name reads the key's default value. A key
  // that does not open and a value that does not read give different marker texts, so a failed
  // comparison shows which of the two happened.
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  char buffer[1024] = {};
  // One byte is held back because RegQueryValueExA need not terminate the string. The buffer is
  // zeroed, so even a value of the full 1023 bytes ends in a zero; a longer one fails and reads as
  // having no value.
  DWORD size = sizeof(buffer) - 1;
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS) return "<no value>";
  return CString(buffer);
}

// Any failure to open counts as absent, not just a missing key. The handle is closed at once, so a
// later removal does not meet a key that is still open.
bool KeyExists(const CString& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Registers a control class, compares the keys with a table, then unregisters it and expects the
// class key and both ProgIDs to be gone. The table shows how the arguments turn into text: 0x20191
// becomes 131473 in decimal, 11 and 0 become 11.0, the bitmap id 8002 follows the module path, and
// the version-independent ProgID loses its last part, .110.
TEST(Registration, ControlClassKeysAndRemoval) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  const CString path = AfxGetModulePath(module);
  ASSERT_FALSE(path.IsEmpty());
  const CString clsid = AfxStringFromGuid(kTestClsid);
  EXPECT_EQ(CString("{6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F01}"), clsid);
  const CString key = "CLSID\\" + clsid;

  ASSERT_TRUE(AfxOleRegisterControlClass(module, kTestClsid, "NavrelTest.Ctrl.110", 0x7FF0, 8002,
                                         afxRegApartmentThreading, 0x20191, kTestTlid, 11, 0));
  struct Expect {
    const char* subkey;
    const char* name;
    CString value;
  };
  const Expect expected[] = {
      {"", nullptr, "NavrelTest.Ctrl.110"},  // no type name string: the ProgID
      {"\\InprocServer32", nullptr, path},
      {"\\InprocServer32", "ThreadingModel", "Apartment"},
      {"\\ProgID", nullptr, "NavrelTest.Ctrl.110"},
      {"\\VersionIndependentProgID", nullptr, "NavrelTest.Ctrl"},
      {"\\Control", nullptr, ""},
      {"\\ToolboxBitmap32", nullptr, path + ", 8002"},
      {"\\MiscStatus", nullptr, "0"},
      {"\\MiscStatus\\1", nullptr, "131473"},
      {"\\TypeLib", nullptr, "{6E1C1A10-5B0E-4C55-9F4A-3D2B1C0A9F03}"},
      {"\\Version", nullptr, "11.0"},
  };
  for (const Expect& e : expected) {
    // The subkey is added to the failure message because every row fails on this same line. The
    // empty subkey of the first row reads the class key itself.
    EXPECT_EQ(e.value, ReadValue(key + e.subkey, e.name)) << e.subkey;
  }
  EXPECT_FALSE(KeyExists(key + "\\Insertable"));
  // Both ProgIDs must lead back to the class, and the version-independent one must also name the
  // current version.
  EXPECT_EQ(clsid, ReadValue("NavrelTest.Ctrl.110\\CLSID"));
  EXPECT_EQ(clsid, ReadValue("NavrelTest.Ctrl\\CLSID"));
  EXPECT_EQ(CString("NavrelTest.Ctrl.110"), ReadValue("NavrelTest.Ctrl\\CurVer"));

  ASSERT_TRUE(AfxOleUnregisterClass(kTestClsid, "NavrelTest.Ctrl.110"));
  EXPECT_FALSE(KeyExists(key));
  EXPECT_FALSE(KeyExists("NavrelTest.Ctrl.110"));
  EXPECT_FALSE(KeyExists("NavrelTest.Ctrl"));
  // Removing what is not there succeeds.
  EXPECT_TRUE(AfxOleUnregisterClass(kTestClsid, "NavrelTest.Ctrl.110"));
}

// Sets up a ProgID whose CLSID subkey names another class. Unregistering kTestClsid with that
// ProgID succeeds but must leave the key alone, since it belongs to the other class.
TEST(Registration, ForeignProgIdIsKept) {
  HKEY h = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, "NavrelTest.Other.1\\CLSID", &h));
  const CString other = AfxStringFromGuid(kUnknownClsid);
  // The size of a REG_SZ value includes its terminating zero, hence the length plus one.
  RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other.GetString()),
                 static_cast<DWORD>(other.GetLength() + 1));
  RegCloseKey(h);
  EXPECT_TRUE(AfxOleUnregisterClass(kTestClsid, "NavrelTest.Other.1"));
  EXPECT_TRUE(KeyExists("NavrelTest.Other.1"));
  // The unregister call rightly kept this key, so the test has to remove it itself.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "NavrelTest.Other.1");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "NavrelTest.Other.1");
}

// A property page gets the server path and the threading model but no Control key. It has no
// ProgID either, so unregistering passes null for it.
TEST(Registration, PropertyPageClass) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  const CString key = "CLSID\\" + AfxStringFromGuid(kPageClsid);
  ASSERT_TRUE(AfxOleRegisterPropertyPageClass(module, kPageClsid, 0x7FF1));
  EXPECT_EQ(AfxGetModulePath(module), ReadValue(key + "\\InprocServer32"));
  EXPECT_EQ(CString("Apartment"), ReadValue(key + "\\InprocServer32", "ThreadingModel"));
  EXPECT_FALSE(KeyExists(key + "\\Control"));
  ASSERT_TRUE(AfxOleUnregisterClass(kPageClsid, nullptr));
  EXPECT_FALSE(KeyExists(key));
}

// Writes a small type library with the given id to a file.
bool WriteTypeLib(const std::wstring& path, const GUID& tlid) {
  // The file is written by SaveAllChanges, so the result depends on creating and on saving; the
  // calls between them are not checked. The library is released on either outcome of the save.
  ICreateTypeLib2* create = nullptr;
  if (FAILED(CreateTypeLib2(SYS_WIN64, path.c_str(), &create))) return false;
  create->SetGuid(tlid);
  create->SetVersion(11, 0);
  create->SetName(const_cast<LPOLESTR>(L"NavrelTestLib"));
  const HRESULT hr = create->SaveAllChanges();
  create->Release();
  return SUCCEEDED(hr);
}

// Writes a library file, registers it by path and removes it again. The path is needed twice: wide
// for the type library functions that write the file, and as a CString for the registration
// helpers.
TEST(Registration, TypeLibRegisterAndUnregister) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const CString file = CString(temp) + "navrel_h5a_test.tlb";
  const std::wstring wideFile = Base::MbToWide(file, file.GetLength(), CP_ACP);
  ASSERT_TRUE(WriteTypeLib(wideFile, kTestTlid));
  // Versions are hexadecimal in the registry.
  const CString versionKey = "TypeLib\\" + AfxStringFromGuid(kTestTlid) + "\\b.0";

  // The wrong library id registers nothing.
  EXPECT_FALSE(AfxOleRegisterTypeLib(nullptr, kUnknownClsid, file));
  // The file carries kTestTlid while the call asked for another id, so the mismatch must be
  // noticed before a key is written.
  EXPECT_FALSE(KeyExists(versionKey));
  // The test executable has no type library of its own.
  EXPECT_FALSE(AfxOleRegisterTypeLib(GetModuleHandleA(nullptr), kTestTlid));

  ASSERT_TRUE(AfxOleRegisterTypeLib(nullptr, kTestTlid, file));
  EXPECT_TRUE(KeyExists(versionKey));
  EXPECT_TRUE(AfxOleUnregisterTypeLib(kTestTlid, 11, 0, 0));
  EXPECT_FALSE(KeyExists(versionKey));
  EXPECT_TRUE(AfxOleUnregisterTypeLib(kTestTlid, 11, 0, 0));  // already gone
  DeleteFileA(file);
}

}  // namespace
