// Tests of CCmdTarget: reference counting from 1, interface parts and their
// chained tables, the final release, and command routing through chained
// command tables with CCmdUI.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ole/CmdTarget.h"

namespace {

// A COM object with one part of its own and one added by a subclass.
class CBaseObject : public CCmdTarget {
 public:
  // The counter belongs to the test and must outlive the object: the destructor writes through
  // this pointer, and the test reads the result when the object itself is gone.
  explicit CBaseObject(int* deleted) : m_deleted(deleted) {}
  ~CBaseObject() override { ++*m_deleted; }

  // The macro pair declares a nested class XPersistObj and its member in the owner. Methods
  // declared between the two are defined later as CBaseObject::XPersistObj::..., and nothing can
  // be queried until the interface map ties the part to an IID.
  BEGIN_INTERFACE_PART(PersistObj, IPersist)
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
  END_INTERFACE_PART(PersistObj)
  DECLARE_INTERFACE_MAP()

  int* m_deleted;
};

// Holds only the IOleWindow part in its own table. A query for IID_IPersist on this class
// therefore succeeds only by going on to the CBaseObject table.
class CDerivedObject : public CBaseObject {
 public:
  using CBaseObject::CBaseObject;
  BEGIN_INTERFACE_PART(OleWindowObj, IOleWindow)
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
  END_INTERFACE_PART(OleWindowObj)
  DECLARE_INTERFACE_MAP()
  HWND m_marker = reinterpret_cast<HWND>(0x1234);
};

// The second argument names the class whose table is searched next, so it has to match the C++
// base class or the inherited parts drop out of the lookup.
BEGIN_INTERFACE_MAP(CBaseObject, CCmdTarget)
  INTERFACE_PART(CBaseObject, IID_IPersist, PersistObj)
END_INTERFACE_MAP()

BEGIN_INTERFACE_MAP(CDerivedObject, CBaseObject)
  INTERFACE_PART(CDerivedObject, IID_IOleWindow, OleWindowObj)
END_INTERFACE_MAP()

STDMETHODIMP CBaseObject::XPersistObj::GetClassID(CLSID* pClassID) {
  *pClassID = IID_IPersist;
  return S_OK;
}

STDMETHODIMP CDerivedObject::XOleWindowObj::GetWindow(HWND* phwnd) {
  // Inside a part, "this" is the nested object. The macro computes pThis, the enclosing
  // CDerivedObject, from the part's place in it, so both arguments must name the class and part
  // that declare this method.
  METHOD_PROLOGUE(CDerivedObject, OleWindowObj)
  *phwnd = pThis->m_marker;
  return S_OK;
}

TEST(CmdTargetCom, CountStartsAtOneAndFinalReleaseDeletes) {
  int deleted = 0;
  // Has to come from the heap, because the release that brings the count to zero deletes the
  // object.
  auto* object = new CDerivedObject(&deleted);
  EXPECT_EQ(1, object->m_dwRef);
  IOleWindow* window = reinterpret_cast<IOleWindow*>(0x1);
  ASSERT_EQ(S_OK, object->ExternalQueryInterface(&IID_IOleWindow, reinterpret_cast<void**>(&window)));
  EXPECT_EQ(2, object->m_dwRef);
  HWND hwnd = nullptr;
  EXPECT_EQ(S_OK, window->GetWindow(&hwnd));
  EXPECT_EQ(reinterpret_cast<HWND>(0x1234), hwnd);  // pThis reaches the owner

  // Parts share one count and one identity.
  IPersist* persist = nullptr;
  // Asks one part for an interface that another part implements. The lookup starts at the derived
  // table and ends in the base's, and the count goes from 2 to 3.
  ASSERT_EQ(S_OK, window->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)));
  IUnknown* unk1 = nullptr;
  IUnknown* unk2 = nullptr;
  ASSERT_EQ(S_OK, window->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk1)));
  ASSERT_EQ(S_OK, persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk2)));
  // COM identity rule: a query for IID_IUnknown gives the same pointer whichever interface it is
  // made through, so clients can compare objects by it.
  EXPECT_EQ(unk1, unk2);
  EXPECT_EQ(unk1, object->GetControllingUnknown());
  // The five are the creation reference, window, persist, unk1 and unk2. GetControllingUnknown
  // above added none, so its result must not be released on its own account.
  EXPECT_EQ(6u, unk1->AddRef());  // 5 references before this one
  EXPECT_EQ(5u, unk1->Release());
  unk1->Release();
  unk2->Release();
  // The two releases above took the count from 5 to 3, so this one leaves 2: window and the
  // creation reference.
  EXPECT_EQ(2u, persist->Release());
  EXPECT_EQ(1u, window->Release());
  EXPECT_EQ(0, deleted);
  // Gives up the creation reference. The object is deleted inside this call, so only the test's
  // own counter may be read afterwards.
  EXPECT_EQ(0u, object->ExternalRelease());
  EXPECT_EQ(1, deleted);
}

TEST(CmdTargetCom, QueryInterfaceErrors) {
  int deleted = 0;
  auto* object = new CBaseObject(&deleted);
  void* out = reinterpret_cast<void*>(0x1);
  // The out pointer starts as a non-null junk value, so the null check that follows shows that a
  // failed query really clears it.
  EXPECT_EQ(E_NOINTERFACE, object->ExternalQueryInterface(&IID_IOleWindow, &out));
  EXPECT_EQ(nullptr, out);  // the derived part is not the base's
  EXPECT_EQ(E_POINTER, object->ExternalQueryInterface(&IID_IPersist, nullptr));
  EXPECT_EQ(1, object->m_dwRef);
  EXPECT_EQ(0u, object->InternalRelease());
  EXPECT_EQ(1, deleted);
}

TEST(CmdTargetCom, PlainTargetHasNoInterfaces) {
  // Lives on the stack, so the test must never release it down to zero.
  CCmdTarget target;
  void* out = reinterpret_cast<void*>(0x1);
  // With no interface parts even IID_IUnknown is refused, and GetControllingUnknown has nothing to
  // return but null.
  EXPECT_EQ(E_NOINTERFACE, target.InternalQueryInterface(&IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(nullptr, target.GetControllingUnknown());
}

TEST(CmdTargetCom, ModuleLockCountsAndNeverGoesNegative) {
  // The lock count is shared by the whole module, so the test compares with the value found here
  // instead of assuming zero.
  const LONG before = AfxOleGetLockCount();
  AfxOleLockApp();
  AfxOleLockApp();
  EXPECT_EQ(before + 2, AfxOleGetLockCount());
  AfxOleUnlockApp();
  AfxOleUnlockApp();
  EXPECT_EQ(before, AfxOleGetLockCount());
  // One unlock too many is tried only from zero. With locks already held by others it would take
  // one of theirs away.
  if (before == 0) {
    AfxOleUnlockApp();
    EXPECT_EQ(0, AfxOleGetLockCount());
    EXPECT_TRUE(AfxOleCanExitApp());
  }
}

// ---------------------------------------------------------------------------
// Records what each handler saw.
class CRoutedBase : public CCmdTarget {
 public:
  void OnBaseCommand() { calls.push_back("base"); }
  // Not virtual: CRouted declares a function of the same name that merely hides this one. Which of
  // the two runs is decided by the command maps alone.
  void OnOverridden() { calls.push_back("base-overridden"); }
  void OnUpdateBase(CCmdUI* ui) { ui->Enable(FALSE); }
  std::vector<const char*> calls;
  DECLARE_COMMAND_MAP()
};

class CRouted : public CRoutedBase {
 public:
  void OnOverridden() { calls.push_back("derived-overridden"); }
  void OnRange(UINT id) { rangeIds.push_back(id); }
  // Returning FALSE means "not handled", so routing goes on to the next table, where CRoutedBase
  // has its own entry for 103.
  BOOL OnPass(UINT) {
    calls.push_back("pass");
    return FALSE;
  }
  void OnUpdateChecked(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetCheck(1);
  }
  void OnUpdateDefer(CCmdUI* ui) { ui->m_bContinueRouting = TRUE; }
  std::vector<UINT> rangeIds;
  DECLARE_COMMAND_MAP()
};

// Ids 101, 103 and 104 appear in both maps on purpose. For 101 the derived entry wins, for 103 the
// derived handler declines, and for 104 the derived update handler defers.
BEGIN_COMMAND_MAP(CRoutedBase, CCmdTarget)
  ON_COMMAND(100, &CRoutedBase::OnBaseCommand)
  ON_COMMAND(101, &CRoutedBase::OnOverridden)
  ON_COMMAND(103, &CRoutedBase::OnBaseCommand)
  ON_UPDATE_COMMAND_UI(104, &CRoutedBase::OnUpdateBase)
END_COMMAND_MAP()

BEGIN_COMMAND_MAP(CRouted, CRoutedBase)
  ON_COMMAND(101, &CRouted::OnOverridden)
  ON_COMMAND_RANGE(200, 205, &CRouted::OnRange)
  ON_COMMAND_EX(103, &CRouted::OnPass)
  ON_UPDATE_COMMAND_UI(101, &CRouted::OnUpdateChecked)
  ON_UPDATE_COMMAND_UI(104, &CRouted::OnUpdateDefer)
END_COMMAND_MAP()

// A CCmdUI that keeps the state instead of showing it.
class CRecordingCmdUI : public CCmdUI {
 public:
  // Replaces the base version, so it must set m_bEnableChanged itself. In MFC, DoUpdate reads that
  // flag to see whether a handler has already settled the state.
  void Enable(BOOL bOn) override {
    enabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int nCheck) override { checked = nCheck; }
  // Starts at -1, which is neither TRUE nor FALSE, so a state that no handler touched can be told
  // apart.
  int enabled = -1;
  int checked = -1;
};

TEST(CmdTargetRouting, CommandsReachTheMostDerivedHandler) {
  CRouted target;
  EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
  // ON_COMMAND_EX answering FALSE lets the base handler run.
  EXPECT_TRUE(target.OnCmdMsg(103, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(target.OnCmdMsg(102, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(200, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(205, CN_COMMAND, nullptr, nullptr));
  // The range includes both ends: 200 and 205 are handled above, 206 is not.
  EXPECT_FALSE(target.OnCmdMsg(206, CN_COMMAND, nullptr, nullptr));
  // Id 100 gives "base", 101 gives "derived-overridden", and 103 gives "pass" and then "base". Id
  // 102 finds no handler, and the range ids are recorded in rangeIds instead.
  const std::vector<const char*> expected = {"base", "derived-overridden", "pass", "base"};
  ASSERT_EQ(expected.size(), target.calls.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_STREQ(expected[i], target.calls[i]);
  EXPECT_EQ((std::vector<UINT>{200, 205}), target.rangeIds);
}

TEST(CmdTargetRouting, HandlerInfoOnlyAsks) {
  CRouted target;
  AFX_CMDHANDLERINFO info = {};
  // Passing a handler info turns the call into a question: it fills in the target and the map
  // entry but runs no handler, so calls stays empty.
  EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(&target, info.pTarget);
  EXPECT_NE(nullptr, info.pEntry);
  EXPECT_TRUE(target.calls.empty());
}

TEST(CmdTargetRouting, UpdateHandlers) {
  CRouted target;
  CRecordingCmdUI ui;
  ui.m_nID = 101;
  EXPECT_TRUE(target.OnCmdMsg(101, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(TRUE, ui.enabled);
  EXPECT_EQ(1, ui.checked);

  // A command id without an update handler is not handled (and runs nothing).
  CRecordingCmdUI none;
  EXPECT_FALSE(target.OnCmdMsg(100, CN_UPDATE_COMMAND_UI, &none, nullptr));
  EXPECT_EQ(-1, none.enabled);
  EXPECT_TRUE(target.calls.empty());

  // A deferring handler hands over to the base's.
  CRecordingCmdUI deferred;
  EXPECT_TRUE(target.OnCmdMsg(104, CN_UPDATE_COMMAND_UI, &deferred, nullptr));
  // The derived handler never calls Enable, so FALSE can only come from OnUpdateBase.
  EXPECT_EQ(FALSE, deferred.enabled);
}

TEST(CmdTargetRouting, DoUpdateDisablesCommandsWithoutHandler) {
  CRouted target;
  struct Case {
    UINT id;
    int enabled;
  };
  // 100: command handler only -> enabled; 102: nothing -> disabled; 101: its update handler.
  const Case cases[] = {{100, TRUE}, {102, FALSE}, {101, TRUE}};
  for (const Case& c : cases) {
    CRecordingCmdUI ui;
    ui.m_nID = c.id;
    // The second argument asks for commands without any handler to be disabled. For 100 no update
    // handler runs, yet its command handler is enough to keep it enabled.
    ui.DoUpdate(&target, TRUE);
    EXPECT_EQ(c.enabled, ui.enabled) << c.id;
  }
}

}  // namespace
