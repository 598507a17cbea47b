// Tests of CWnd: binding before the first message, dispatch to the typed
// handlers and the command table, subclassing, the PreTranslateMessage walk,
// self-deleting windows and the exception boundary of the window procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ole/Wnd.h"

namespace {

// Records messages and handler calls in order.
class CRecordingWnd : public CWnd {
 public:
  // The message is recorded before the base class dispatches it, so the list holds arrival order
  // and includes messages that have no typed handler here.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int OnCreate(LPCREATESTRUCT cs) override {
    log.push_back("create");
    // The lookup succeeds only if the handle was already mapped to this object when WM_CREATE was
    // dispatched. The answer is stored because the test can look only after CreateEx has returned.
    boundInCreate = FromHandlePermanent(m_hWnd) == this;
    // Returning -1 from WM_CREATE makes Windows destroy the new window and fail the creation call.
    if (failCreate) return -1;
    if (throwInCreate) throw std::runtime_error("create");
    return CWnd::OnCreate(cs);
  }
  void OnSize(UINT, int cx, int cy) override {
    // An int is thrown on purpose: it does not derive from std::exception, so the window procedure
    // has to stop exceptions of other types too. Throwing before the push leaves no log entry for
    // the failed call.
    if (throwInSize) throw 7;
    log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnDestroy() override {
    log.push_back("destroy");
    CWnd::OnDestroy();
  }
  void PostNcDestroy() override {
    log.push_back("postncdestroy");
    hwndAtPostNcDestroy = m_hWnd;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // Several windows can share one walkLog, which puts the calls of different objects into a
    // single sequence.
    if (walkLog != nullptr) walkLog->push_back(name);
    (void)msg;
    return takeInPreTranslate;
  }
  void OnCmd() { log.push_back("command"); }

  std::vector<UINT> messages;
  std::vector<std::string> log;
  std::vector<std::string>* walkLog = nullptr;
  std::string name;
  bool boundInCreate = false;
  bool failCreate = false;
  bool throwInCreate = false;
  bool throwInSize = false;
  BOOL takeInPreTranslate = FALSE;
  // Starts non-null so that a null value later proves PostNcDestroy ran and saw a cleared m_hWnd.
  HWND hwndAtPostNcDestroy = reinterpret_cast<HWND>(1);
  DECLARE_COMMAND_MAP()
};

BEGIN_COMMAND_MAP(CRecordingWnd, CWnd)
  ON_COMMAND(40001, &CRecordingWnd::OnCmd)
END_COMMAND_MAP()

size_t IndexOf(const std::vector<UINT>& v, UINT m) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == m) return i;
  }
  // A message that was not found yields the size, so "index less than size" means the message was
  // seen.
  return v.size();
}

TEST(Wnd, LifeCycleInOrder) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  // Kept as a copy because m_hWnd is null after the window is destroyed, while the last check
  // still needs the old handle.
  HWND hWnd = wnd.m_hWnd;
  EXPECT_TRUE(wnd.boundInCreate);
  EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(hWnd));
  // Bound before any message: WM_NCCREATE is seen, before WM_CREATE.
  const size_t nc = IndexOf(wnd.messages, WM_NCCREATE);
  const size_t create = IndexOf(wnd.messages, WM_CREATE);
  ASSERT_LT(nc, wnd.messages.size());
  EXPECT_LT(nc, create);
  // Needed besides the comparison above: a missing WM_CREATE would give the size as its index, and
  // any WM_NCCREATE would still compare as earlier.
  ASSERT_LT(create, wnd.messages.size());

  wnd.log.clear();
  ::MoveWindow(hWnd, 0, 0, 300, 200, FALSE);
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  ASSERT_FALSE(wnd.log.empty());
  // WM_SIZE carries the client area, which is smaller than the 300x200 outer size because of the
  // frame, so the expected text is built from GetClientRect.
  EXPECT_EQ("size " + std::to_string(rc.right) + "x" + std::to_string(rc.bottom), wnd.log.back());

  wnd.log.clear();
  ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(40001, 0), 0);
  EXPECT_EQ((std::vector<std::string>{"command"}), wnd.log);

  wnd.log.clear();
  // Destruction is synchronous: WM_DESTROY and WM_NCDESTROY have been handled when the call
  // returns, so both log entries can be checked at once.
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ((std::vector<std::string>{"destroy", "postncdestroy"}), wnd.log);
  EXPECT_EQ(nullptr, wnd.hwndAtPostNcDestroy);  // already unbound
  EXPECT_EQ(nullptr, wnd.m_hWnd);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(Wnd, RefusedOrThrowingCreationFailsCleanly) {
  // Mode 0 returns -1 from OnCreate and mode 1 throws. The caller must see the same result for
  // both: FALSE and no handle left in the object.
  for (int mode = 0; mode < 2; ++mode) {
    CRecordingWnd wnd;
    wnd.failCreate = mode == 0;
    wnd.throwInCreate = mode == 1;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) << mode;
    EXPECT_EQ(nullptr, wnd.m_hWnd) << mode;
  }
}

TEST(Wnd, ExceptionInHandlerStaysInside) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  wnd.throwInSize = true;
  // The message is sent by hand, so OnSize throws inside the window procedure. The caller gets 0
  // and the exception does not cross the system's frames.
  EXPECT_EQ(0, ::SendMessageA(wnd.m_hWnd, WM_SIZE, 0, MAKELPARAM(5, 5)));
  // The window still works afterwards.
  EXPECT_EQ(nullptr, CWnd::GetCurrentMessage());
  // The second size is 5x6 rather than 5x5, so the log entry can only come from the call after the
  // exception.
  wnd.throwInSize = false;
  ::SendMessageA(wnd.m_hWnd, WM_SIZE, 0, MAKELPARAM(5, 6));
  EXPECT_EQ("size 5x6", wnd.log.back());
  wnd.DestroyWindow();
}

TEST(Wnd, ForeignClassIsSubclassedAtCreation) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CRecordingWnd button;
  RECT rc = {0, 0, 80, 20};
  ASSERT_TRUE(button.Create("BUTTON", "check", BS_AUTOCHECKBOX | WS_VISIBLE, rc, &parent, 7));
  // BUTTON has a window procedure of its own, so seeing WM_CREATE shows that the object was hooked
  // in during creation and not after it returned.
  EXPECT_LT(IndexOf(button.messages, WM_CREATE), button.messages.size());
  EXPECT_TRUE(button.boundInCreate);
  // The class's own behaviour still runs behind ours.
  button.SendMessage(BM_SETCHECK, BST_CHECKED);
  // The check state is kept by the BUTTON class itself. Reading it back proves that messages
  // without a handler reach the original procedure.
  EXPECT_EQ(BST_CHECKED, button.SendMessage(BM_GETCHECK));
  EXPECT_EQ(&button, parent.GetDlgItem(7));
  parent.DestroyWindow();  // destroys the child too, which unbinds it
  EXPECT_EQ(nullptr, button.m_hWnd);
}

TEST(Wnd, SubclassAndUnsubclassExistingWindow) {
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(nullptr, edit);
  const LONG_PTR original = GetWindowLongPtrA(edit, GWLP_WNDPROC);
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(edit));
  // The refused temporary is destroyed at the end of this statement. The checks below show that
  // this did not disturb the binding of the first object.
  EXPECT_FALSE(CRecordingWnd().SubclassWindow(edit));  // one object per window
  wnd.SetWindowText("abc");
  EXPECT_EQ(CString("abc"), wnd.GetWindowText());
  EXPECT_LT(IndexOf(wnd.messages, WM_SETTEXT), wnd.messages.size());
  EXPECT_EQ(edit, wnd.UnsubclassWindow());
  EXPECT_EQ(original, GetWindowLongPtrA(edit, GWLP_WNDPROC));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(edit));
  // A foreign window gets a temporary wrapper.
  CWnd* temp = CWnd::FromHandle(edit);
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(edit, temp->m_hWnd);
  EXPECT_EQ(temp, CWnd::FromHandle(edit));
  ::DestroyWindow(edit);
  // Frees the temporary wrappers, so temp must not be used after this call.
  CWnd::DeleteTempMap();
}

TEST(Wnd, PreTranslateWalkGoesUpToTheStopWindow) {
  std::vector<std::string> walk;
  CRecordingWnd top, middle, leaf;
  top.name = "top";
  middle.name = "middle";
  leaf.name = "leaf";
  for (CRecordingWnd* w : {&top, &middle, &leaf}) w->walkLog = &walk;
  RECT rc = {0, 0, 50, 50};
  ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(middle.Create(nullptr, "m", 0, rc, &top, 1));
  // An unbound window between two bound ones is skipped, not a wall.
  HWND plain = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, middle.m_hWnd, nullptr,
                                 nullptr, nullptr);
  CWnd plainParent(plain);
  ASSERT_TRUE(leaf.Create(nullptr, "l", 0, rc, &plainParent, 2));
  // The wrapper only lent its handle to Create. Clearing it leaves the destructor with no window
  // to act on, and the plain window stays a child of middle.
  plainParent.m_hWnd = nullptr;

  MSG msg = {leaf.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(nullptr, &msg));
  EXPECT_EQ((std::vector<std::string>{"leaf", "middle", "top"}), walk);

  walk.clear();
  // The stop window is inclusive: middle is still asked, top is not.
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(middle.m_hWnd, &msg));
  EXPECT_EQ((std::vector<std::string>{"leaf", "middle"}), walk);

  walk.clear();
  // A nonzero answer ends the walk and becomes its result. Leaf is asked first and declines,
  // middle takes the message, and top never sees it.
  middle.takeInPreTranslate = TRUE;
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
  EXPECT_EQ((std::vector<std::string>{"leaf", "middle"}), walk);
  top.DestroyWindow();
}

// Deletes itself when its window is gone.
class CSelfDeletingWnd : public CWnd {
 public:
  // The flag lives outside the object, because it is read after the object is gone.
  explicit CSelfDeletingWnd(bool* deleted) : m_deleted(deleted) {}
  ~CSelfDeletingWnd() override { *m_deleted = true; }
  // Requires an object made with new, and nothing may touch the object after this call returns.
  void PostNcDestroy() override { delete this; }
  bool* m_deleted;
};

TEST(Wnd, SelfDeletingWindow) {
  bool deleted = false;
  auto* wnd = new CSelfDeletingWnd(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND hWnd = wnd->m_hWnd;
  ::DestroyWindow(hWnd);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

TEST(Wnd, DestructorDestroysABoundWindow) {
  HWND hWnd = nullptr;
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The inner scope ends right after this, so the destructor has to destroy the window; the
    // copied handle lets the test check that.
    hWnd = wnd.m_hWnd;
  }
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));
}

}  // namespace
