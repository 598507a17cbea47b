// Test helpers for the bitmap map's dialogs: a driver that runs scripted
// steps against whichever dialog of the thread is active (a thread timer,
// so it also works inside nested modal loops), a recorder for message
// boxes, the language library as resource handle, and a hidden parent
// window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "platform/ole/Wnd.h"

namespace TestSupport {

class DialogDriver {
 public:
  using Step = std::function<void(HWND dialog)>;

  explicit DialogDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = ::SetTimer(nullptr, 0, 15, &DialogDriver::Tick);
  }
  ~DialogDriver() {
    if (m_timer != 0) ::KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Every step ran and no dialog had to be closed by force.
  bool Finished() const { return m_next == m_steps.size() && !m_forced; }

  // The enabled, visible dialog of this thread (the innermost modal one).
  static HWND ActiveDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND wnd, LPARAM param) -> BOOL {
          char name[16] = {};
          ::GetClassNameA(wnd, name, sizeof name);
          if (std::string(name) == "#32770" && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) {
            *reinterpret_cast<HWND*>(param) = wnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  // A button click as the dialog manager would send it (posted, so a
  // nested dialog it opens runs from the message loop, not from the step).
  static void Click(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static std::string Text(HWND dialog, int id) {
    char text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* self = s_current;
    if (self == nullptr) return;
    HWND dialog = ActiveDialog();
    if (dialog == nullptr) return;
    if (self->m_next < self->m_steps.size()) {
      // Advance first: a step may enter a nested loop that ticks again.
      const Step& step = self->m_steps[self->m_next++];
      step(dialog);
      return;
    }
    // Out of steps with a dialog still open: close it rather than hang.
    if (++self->m_idleTicks > 100) {
      self->m_forced = true;
      ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      self->m_idleTicks = 0;
    }
  }

  static inline DialogDriver* s_current = nullptr;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  int m_idleTicks = 0;
  bool m_forced = false;
  UINT_PTR m_timer = 0;
};

// Records AfxMessageBox calls instead of showing them and answers each with
// the given button; an inner recorder hands back the outer one's answer.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = IDOK) : m_previousAnswer(s_answer) {
    s_answer = answer;
    texts().clear();
    m_previous = AfxSetMessageBoxProc(&Proc);
  }
  ~MessageBoxRecorder() {
    AfxSetMessageBoxProc(m_previous);
    s_answer = m_previousAnswer;
  }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  static std::vector<std::string>& texts() {
    static std::vector<std::string> recorded;
    return recorded;
  }

 private:
  static int Proc(HWND, const char* text, const char*, UINT) {
    texts().push_back(text != nullptr ? text : "");
    return s_answer;
  }
  static inline int s_answer = IDOK;
  int m_previousAnswer;
  AFX_MESSAGEBOX_PROC m_previous = nullptr;
};

// Makes a language library (beside the test in the bin folder) the
// resource handle for the life of the object.
class LanguageLibrary {
 public:
  explicit LanguageLibrary(const char* name = "Navrel01.dll") : m_module(::LoadLibraryA(name)) {
    if (m_module != nullptr) AfxSetResourceHandle(m_module);
  }
  ~LanguageLibrary() {
    AfxSetResourceHandle(nullptr);
    if (m_module != nullptr) ::FreeLibrary(m_module);
  }
  LanguageLibrary(const LanguageLibrary&) = delete;
  LanguageLibrary& operator=(const LanguageLibrary&) = delete;
  bool Ok() const { return m_module != nullptr; }
  HMODULE Get() const { return m_module; }

 private:
  HMODULE m_module;
};

// The map window's stand-in: a hidden top-level window (Wine under a
// display without a window manager waits about two seconds whenever a
// shown, active top-level window goes away).
class TestParent : public CWnd {
 public:
  TestParent() {
    CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
  }
};

}  // namespace TestSupport
