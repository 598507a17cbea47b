// VFileWatch: the worker that compares the file's signature, and the
// message-only window through which its reports reach the GUI thread.
#include "util/FileWatch.h"

#include "platform/ComBoundary.h"
#include "platform/ResourceHandle.h"
#include "util/PathUtil.h"

namespace {

constexpr char kWindowClass[] = "NavrelFileWatch";
constexpr UINT kChangedMessage = WM_APP + 0x215;
// The worker looks at the file this often even without a notification.
constexpr DWORD kPollMs = 1000;

}  // namespace

bool VFileWatchSignature::operator==(const VFileWatchSignature& other) const {
  if (exists != other.exists) return false;
  if (!exists) return true;
  return size == other.size && ::CompareFileTime(&lastWrite, &other.lastWrite) == 0;
}

VFileWatch::Signature VFileWatch::Read(const char* path) {
  Signature signature;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!path || !*path || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
    return signature;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return signature;
  signature.exists = true;
  signature.lastWrite = data.ftLastWriteTime;
  signature.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return signature;
}

VFileWatch::~VFileWatch() { Stop(); }

bool VFileWatch::Start(const CString& path, std::function<void()> onChange,
                       const Signature* baseline) {
  Stop();
  const HINSTANCE module = AfxGetInstanceHandle();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &VFileWatch::WindowProc;
  wc.hInstance = module;
  wc.lpszClassName = kWindowClass;
  // Already registered by an earlier watch of this module: fine.
  ::RegisterClassExA(&wc);
  m_window = ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                               nullptr);
  m_stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!m_window || !m_stop) {
    Stop();
    return false;
  }
  ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_path = path;
  m_onChange = std::move(onChange);
  m_posted = false;
  // Taken here, on the caller's side of the thread start: a change that
  // comes before the worker runs is still one.
  m_baseline = baseline ? *baseline : Read(m_path);
  m_thread = ::CreateThread(nullptr, 0, &VFileWatch::ThreadProc, this, 0, nullptr);
  if (!m_thread) {
    Stop();
    return false;
  }
  return true;
}

void VFileWatch::Stop() {
  if (m_thread) {
    ::SetEvent(m_stop);
    // The worker only posts, so it never waits for this thread.
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }
  if (m_stop) {
    ::CloseHandle(m_stop);
    m_stop = nullptr;
  }
  if (m_window) {
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
    m_window = nullptr;
    // A module that is unloaded must not leave its window class behind;
    // this fails harmlessly while another watch still has a window.
    ::UnregisterClassA(kWindowClass, AfxGetInstanceHandle());
  }
  m_posted = false;
}

DWORD WINAPI VFileWatch::ThreadProc(void* self) {
  static_cast<VFileWatch*>(self)->Run();
  return 0;
}

void VFileWatch::Run() {
  Signature last = m_baseline;
  CString folder;
  CString drive, directory;
  SplitPath(m_path, &drive, &directory, nullptr, nullptr);
  folder = drive + directory;
  if (folder.IsEmpty()) folder = ".";
  HANDLE notification = ::FindFirstChangeNotificationA(
      folder, FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
  for (;;) {
    HANDLE handles[2] = {m_stop, notification};
    const DWORD count = notification != INVALID_HANDLE_VALUE ? 2 : 1;
    const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, kPollMs);
    if (woken == WAIT_OBJECT_0) break;
    if ((woken == WAIT_OBJECT_0 + 1 && !::FindNextChangeNotification(notification)) ||
        woken == WAIT_FAILED) {
      // From now on only the regular look.
      if (notification != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(notification);
      notification = INVALID_HANDLE_VALUE;
      if (woken == WAIT_FAILED && ::WaitForSingleObject(m_stop, kPollMs) == WAIT_OBJECT_0) break;
    }
    const Signature now = Read(m_path);
    if (now == last) continue;
    last = now;
    if (!m_posted.exchange(true)) ::PostMessageA(m_window, kChangedMessage, 0, 0);
  }
  if (notification != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(notification);
}

LRESULT CALLBACK VFileWatch::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kChangedMessage) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  auto* self = reinterpret_cast<VFileWatch*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return 0;
  self->m_posted = false;
  // A copy: the callback may start the watch anew, which replaces it.
  const std::function<void()> onChange = self->m_onChange;
  if (onChange) {
    // Nothing may leave a window procedure.
    Base::NoThrowBoundary(0, [&] {
      onChange();
      return 0;
    });
  }
  return 0;
}
