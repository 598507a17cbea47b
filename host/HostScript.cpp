// The host program's command layer and its built-in commands.
#include "host/HostScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "control/HostControlInterfaces.h"
#include "host/MessagePump.h"
#include "host/Screenshot.h"

namespace Host {
namespace {

// Turns script text into host actions: Parse splits lines into commands, and Run calls their
// registered handlers in order until one returns a code other than kExitOk or the session is
// marked stopped. Handlers share state through HostSession, so script order matters: toolbar takes
// its pictures from the module that language stored, and the configuration commands resolve file
// names against the directory that host-directory set. Failures go to the session's error stream
// and come back as an exit code. When the session ends, it closes the control before it runs the
// registered end checks.
bool ParseInt(const std::string& text, long min, long max, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || v < min || v > max) return false;
  *value = v;
  return true;
}

int BadArguments(HostSession& s, const HostCommand& c, const char* usage) {
  std::fprintf(s.Err(), "%s: wrong arguments for %s; usage: %s\n", c.where.c_str(),
               c.name.c_str(), usage);
  return kExitUsage;
}

// With a module argument the object is created here and then handed over for embedding; without
// one, the container creates it through the registry. Both ways meet at the check of hr below, so
// a failure while embedding is reported alike.
int CmdEmbed(HostSession& s, const HostCommand& c) {
  if (c.args.empty() || c.args.size() > 2) return BadArguments(s, c, "embed PROGID|{CLSID} [MODULE]");
  const std::string& what = c.args[0];
  HostContainer& container = s.Container();
  HRESULT hr = S_OK;
  if (c.args.size() == 2) {
    CLSID clsid;
    hr = ResolveClassId(what, &clsid);
    ComRef<IUnknown> object;
    if (SUCCEEDED(hr)) hr = CreateFromModule(c.args[1], clsid, object.Put());
    if (FAILED(hr)) {
      std::fprintf(s.Err(), "could not create %s from %s: %s\n", what.c_str(), c.args[1].c_str(),
                   FormatHresult(hr).c_str());
      return kExitCreateFailed;
    }
    // The container takes its own reference, so the local one may go at the end of this block.
    hr = container.EmbedObject(object.Get());
  } else {
    hr = container.Embed(what);
  }
  if (FAILED(hr)) {
    const std::string& step = container.FailedStep();
    // These two steps mean that no object came into being, which gets its own exit code; a later
    // step means that the object exists but could not be activated in place. The module branch has
    // already reported its creation failures above.
    if (step == "CLSIDFromProgID" || step == "CoCreateInstance") {
      std::fprintf(s.Err(), "could not create %s: %s\n", what.c_str(), FormatHresult(hr).c_str());
      return kExitCreateFailed;
    }
    std::fprintf(s.Err(), "could not embed %s: %s failed with %s\n", what.c_str(), step.c_str(),
                 FormatHresult(hr).c_str());
    return kExitCommandFailed;
  }
  std::fprintf(s.Out(), "embedded %s (control window %p)\n", what.c_str(),
               static_cast<void*>(container.ControlWindow()));
  return kExitOk;
}

int CmdSize(HostSession& s, const HostCommand& c) {
  long w = 0;
  long h = 0;
  if (c.args.size() != 2 || !ParseInt(c.args[0], 1, 16384, &w) || !ParseInt(c.args[1], 1, 16384, &h)) {
    return BadArguments(s, c, "size WIDTH HEIGHT");
  }
  // A script may size the window before it embeds anything. Create answers S_OK when the window
  // exists already, so calling it each time does no harm.
  HRESULT hr = s.Container().Create();
  if (SUCCEEDED(hr)) hr = s.Container().Resize(static_cast<int>(w), static_cast<int>(h));
  if (FAILED(hr)) {
    std::fprintf(s.Err(), "%s: could not size the window: %s\n", c.where.c_str(),
                 FormatHresult(hr).c_str());
    return kExitCommandFailed;
  }
  return kExitOk;
}

int CmdRect(HostSession& s, const HostCommand& c) {
  long v[4] = {};
  if (c.args.size() != 4) return BadArguments(s, c, "rect LEFT TOP RIGHT BOTTOM");
  // Negative values are accepted, so the control can be placed partly outside the window's client
  // area.
  for (int i = 0; i < 4; ++i) {
    if (!ParseInt(c.args[static_cast<size_t>(i)], -16384, 16384, &v[i])) {
      return BadArguments(s, c, "rect LEFT TOP RIGHT BOTTOM");
    }
  }
  const HRESULT hr = s.Container().SetControlRect(
      RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
           static_cast<LONG>(v[3])});
  if (FAILED(hr)) {
    std::fprintf(s.Err(), "%s: SetObjectRects failed with %s\n", c.where.c_str(),
                 FormatHresult(hr).c_str());
    return kExitCommandFailed;
  }
  return kExitOk;
}

// Turns the result of a call that has already been made into an exit code and a message. Success
// codes other than S_OK pass as well: deactivate on a control that is not in place active gives
// S_FALSE and still ends with kExitOk.
int CmdSimple(HostSession& s, const HostCommand& c, HRESULT hr, const char* what) {
  if (FAILED(hr)) {
    std::fprintf(s.Err(), "%s: %s failed with %s\n", c.where.c_str(), what,
                 FormatHresult(hr).c_str());
    return kExitCommandFailed;
  }
  return kExitOk;
}

int CmdPump(HostSession& s, const HostCommand& c) {
  long ms = 0;
  // The upper limit is one day, 86,400,000 ms, which fits both long and the DWORD that PumpFor
  // takes.
  if (c.args.size() != 1 || !ParseInt(c.args[0], 0, 24L * 3600 * 1000, &ms)) {
    return BadArguments(s, c, "pump MILLISECONDS");
  }
  if (!PumpFor(static_cast<DWORD>(ms))) {
    // The window was closed: the run ends here, which is no failure.
    s.stopped = true;
  }
  return kExitOk;
}

int CmdScreenshot(HostSession& s, const HostCommand& c) {
  if (c.args.empty() || c.args.size() > 2) return BadArguments(s, c, "screenshot PATH [print|screen]");
  // Without a second argument the picture is taken from the screen; only "print" selects the other
  // method.
  CaptureMethod method = CaptureMethod::Screen;
  if (c.args.size() == 2) {
    if (c.args[1] == "print") {
      method = CaptureMethod::Print;
    } else if (c.args[1] != "screen") {
      return BadArguments(s, c, "screenshot PATH [print|screen]");
    }
  }
  HWND hwnd = s.Container().Window();
  // Let pending paints reach the screen first.
  if (hwnd) {
    // RDW_UPDATENOW makes the window and its children paint before this call returns.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(0);
  }
  const HRESULT hr = SaveWindowPng(hwnd, c.args[0], method);
  if (FAILED(hr)) {
    std::fprintf(s.Err(), "could not save the screenshot %s: %s\n", c.args[0].c_str(),
                 FormatHresult(hr).c_str());
    return kExitScreenshotFailed;
  }
  std::fprintf(s.Out(), "screenshot saved: %s\n", c.args[0].c_str());
  return kExitOk;
}

// Each named window below the control ("MapWnd", "InfoWnd", ...) with its
// child id and rectangle in the host window's client coordinates, one a line:
// "NAME ID LEFT TOP RIGHT BOTTOM". Hidden windows are left out.
int CmdLayout(HostSession& s, const HostCommand& c) {
  if (c.args.size() != 1) return BadArguments(s, c, "layout PATH");
  const HWND host = s.Container().Window();
  const HWND control = s.Container().ControlWindow();
  if (!host || !control) {
    std::fprintf(s.Err(), "%s: no control to describe\n", c.where.c_str());
    return kExitCommandFailed;
  }
  // The enumeration callback can't capture anything, as it must convert to a plain function
  // pointer, so its state travels through the LPARAM. EnumChildWindows returns only after the last
  // callback, which keeps this local alive long enough.
  struct Walk {
    HWND host;
    std::ostringstream out;
  } walk{host, {}};
  // The enumeration also descends into the children of child windows, so nested windows are listed
  // too.
  EnumChildWindows(
      control,
      [](HWND wnd, LPARAM param) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(param);
        char name[64] = {};
        // Returning TRUE skips just this window and goes on with the next; FALSE would end the
        // enumeration. The buffer cuts a name after 63 characters.
        if (!IsWindowVisible(wnd) || GetWindowTextA(wnd, name, sizeof(name)) <= 0) return TRUE;
        RECT r{};
        GetWindowRect(wnd, &r);
        // Maps the rectangle as two points from screen to host client coordinates. With the client
        // origin at screen (100, 200), a window at (110, 220)-(210, 270) is written as 10 20 110
        // 70.
        MapWindowPoints(nullptr, w->host, reinterpret_cast<POINT*>(&r), 2);
        w->out << name << ' ' << GetDlgCtrlID(wnd) << ' ' << r.left << ' ' << r.top << ' '
               << r.right << ' ' << r.bottom << '\n';
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  std::ofstream file(c.args[0], std::ios::binary | std::ios::trunc);
  file << walk.out.str();
  // A failed open leaves the stream in its failed state and turns the write into a no-op, so this
  // one test covers both.
  if (!file) {
    std::fprintf(s.Err(), "could not write %s\n", c.args[0].c_str());
    return kExitCommandFailed;
  }
  std::fprintf(s.Out(), "layout saved: %s\n", c.args[0].c_str());
  return kExitOk;
}

int CmdClose(HostSession& s, const HostCommand& c) {
  // The sinks stay connected until the control has let go of its site: it
  // releases its host bindings through them.
  const HRESULT hr = s.Container().Close([&s] { s.Connections().UnadviseAll(); });
  // Runs again after Close, so that the sinks are disconnected even if Close returned without
  // calling the function it was given.
  s.Connections().UnadviseAll();
  if (FAILED(hr)) return CmdSimple(s, c, hr, "IOleObject::Close");
  // S_FALSE means that nothing was embedded; there is no release count to print then, and the
  // command still succeeds.
  if (hr == S_OK) {
    std::fprintf(s.Out(), "closed; final release answered %lu\n",
                 static_cast<unsigned long>(s.Container().LastReleaseCount()));
  }
  return kExitOk;
}

int CmdLog(HostSession& s, const HostCommand&) {
  std::fputs(s.Container().Log().ToString().c_str(), s.Out());
  return kExitOk;
}

// --- driving the control through the host interfaces ------------------------

// The control's interface iid, or null with a message (the command's code in *code).
template <class T>
ComRef<T> ControlInterface(HostSession& s, const HostCommand& c, REFIID iid, const char* name,
                           int* code) {
  // Callers test the returned reference and, when it is empty, return *code as it stands; the
  // message has been printed by then.
  ComRef<T> itf;
  *code = kExitOk;
  if (!s.Container().Control()) {
    std::fprintf(s.Err(), "%s: no control\n", c.where.c_str());
    *code = kExitCommandFailed;
    return itf;
  }
  const HRESULT hr = s.Container().QueryControl(iid, itf);
  if (FAILED(hr)) {
    std::fprintf(s.Err(), "%s: the control does not offer %s: %s\n", c.where.c_str(), name,
                 FormatHresult(hr).c_str());
    *code = kExitCommandFailed;
  }
  return itf;
}

// Shared body of the commands that call one method without arguments. The call is a plain function
// pointer, so the lambdas passed in must not capture anything. The local reference keeps the
// interface alive while the call runs.
int CmdTelmira(HostSession& s, const HostCommand& c, const char* what,
               HRESULT (*call)(ITelmiraActiveX*)) {
  if (!c.args.empty()) return BadArguments(s, c, c.name.c_str());
  int code = kExitOk;
  ComRef<ITelmiraActiveX> telmira =
      ControlInterface<ITelmiraActiveX>(s, c, IID_ITelmiraActiveX, "ITelmiraActiveX", &code);
  if (!telmira) return code;
  return CmdSimple(s, c, call(telmira.Get()), what);
}

int CmdHostDirectory(HostSession& s, const HostCommand& c) {
  if (c.args.size() != 1) return BadArguments(s, c, "host-directory DIR");
  // Relative names in the configuration (picture, calibration, object
  // images) are the host's: the control resolves them against the host
  // directory it is told, whatever the current directory is.
  std::string dir = c.args[0];
  // Checked before the control is asked, so a mistyped path is reported as such and leaves both
  // the control and the session unchanged. An empty argument fails here too, which makes
  // dir.back() below valid.
  const DWORD attributes = GetFileAttributesA(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    std::fprintf(s.Err(), "%s: no directory %s\n", c.where.c_str(), dir.c_str());
    return kExitCommandFailed;
  }
  // HostFile joins directory and name by plain concatenation, so the separator must be part of the
  // directory: "C:\data" is kept as "C:\data\", and "a.cfg" then becomes "C:\data\a.cfg".
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  int code = kExitOk;
  ComRef<ITelmiraActiveX3> telmira3 =
      ControlInterface<ITelmiraActiveX3>(s, c, IID_ITelmiraActiveX3, "ITelmiraActiveX3", &code);
  if (!telmira3) return code;
  BSTR path = SysAllocString(Widen(dir).c_str());
  const HRESULT hr = path ? telmira3->SetHostDirectory(path, 0) : E_OUTOFMEMORY;
  SysFreeString(path);
  // Recorded only when the control accepted the directory, so that the session and the control
  // resolve relative names against the same place.
  if (SUCCEEDED(hr)) s.hostDirectory = dir;
  return CmdSimple(s, c, hr, "ITelmiraActiveX3::SetHostDirectory");
}

// A graphic-object instance of a template, made and bound through IFigra as
// a measurement host makes it; the references the host could not bind are
// printed.
int CmdFigraCreate(HostSession& s, const HostCommand& c) {
  long index = 0;
  if (c.args.size() != 1 || !ParseInt(c.args[0], 0, 0x7FFFFFFF, &index))
    return BadArguments(s, c, "figra-create TEMPLATE");
  int code = kExitOk;
  ComRef<IFigra> figra = ControlInterface<IFigra>(s, c, IID_IFigra, "IFigra", &code);
  if (!figra) return code;
  FigraObjectHandle handle = 0;
  BSTR errors = nullptr;
  const HRESULT hr = figra->CreateObject(static_cast<ULONG>(index), 0, &handle, &errors);
  // The list of unbound references is printed whatever the call returned, but the exit code
  // follows hr alone: an object that was created with some references unbound still counts as
  // success.
  if (errors && SysStringLen(errors) > 0)
    std::fprintf(s.Err(), "%s: not bound: %ls\n", c.where.c_str(), errors);
  // The string belongs to the caller; SysFreeString accepts null, so no test is needed when the
  // control returned none.
  SysFreeString(errors);
  return CmdSimple(s, c, hr, "IFigra::CreateObject");
}

int CmdLanguage(HostSession& s, const HostCommand& c) {
  long language = 0;
  if (c.args.size() != 1 || !ParseInt(c.args[0], 1, 999, &language))
    return BadArguments(s, c, "language CODE");
  int code = kExitOk;
  ComRef<ITelmiraActiveX> telmira =
      ControlInterface<ITelmiraActiveX>(s, c, IID_ITelmiraActiveX, "ITelmiraActiveX", &code);
  if (!telmira) return code;
  HMODULE library = nullptr;
  const HRESULT hr = telmira->SetLanguage(static_cast<ULONG>(language), &library);
  // Kept for a later toolbar command, which takes the button pictures from this module. A script
  // therefore has to run language before toolbar to get them.
  if (SUCCEEDED(hr)) s.languageModule = library;
  return CmdSimple(s, c, hr, "ITelmiraActiveX::SetLanguage");
}

int CmdToolbar(HostSession& s, const HostCommand& c) {
  if (!c.args.empty()) return BadArguments(s, c, "toolbar");
  const HRESULT hr = s.Container().BuildToolbar(s.languageModule);
  if (FAILED(hr)) return CmdSimple(s, c, hr, "building the toolbar from the command table");
  const HostToolbar* toolbar = s.Container().Toolbar();
  size_t commands = 0;
  // Entries with id 0 carry no command and are left out of the count: ids 5, 0 and 7 give two
  // commands.
  for (const ToolbarButton& b : toolbar->Buttons()) commands += b.id != 0 ? 1 : 0;
  std::fprintf(s.Out(), "toolbar: %zu commands, %d pixels high%s\n", commands, toolbar->Height(),
               toolbar->HasPictures() ? "" : " (named, no pictures)");
  return kExitOk;
}

bool ParseCommandId(const std::string& text, UINT* id) {
  long value = 0;
  // WM_COMMAND carries the id in the low 16 bits of wParam, so a larger value would be cut; 0 is
  // refused as well.
  if (!ParseInt(text, 1, 0xFFFF, &value)) return false;
  *id = static_cast<UINT>(value);
  return true;
}

int CmdPress(HostSession& s, const HostCommand& c) {
  UINT id = 0;
  if (c.args.size() != 1 || !ParseCommandId(c.args[0], &id)) return BadArguments(s, c, "press ID");
  HostToolbar* toolbar = s.Container().Toolbar();
  if (!toolbar) {
    std::fprintf(s.Err(), "%s: no toolbar\n", c.where.c_str());
    return kExitCommandFailed;
  }
  // Refreshes the button states first, so that Press judges the button by the control's present
  // state and not by that of the last refresh.
  toolbar->UpdateStates(s.Container().Control());
  if (!toolbar->Press(id)) {
    std::fprintf(s.Err(), "%s: the toolbar has no enabled button %u\n", c.where.c_str(), id);
    return kExitCommandFailed;
  }
  return kExitOk;
}

// Sends the id straight to the control window, so it needs no toolbar and does not ask whether a
// button for the command is enabled, unlike press.
int CmdCommand(HostSession& s, const HostCommand& c) {
  UINT id = 0;
  if (c.args.size() != 1 || !ParseCommandId(c.args[0], &id)) return BadArguments(s, c, "command ID");
  HWND control = s.Container().ControlWindow();
  if (!control) {
    std::fprintf(s.Err(), "%s: the control has no window\n", c.where.c_str());
    return kExitCommandFailed;
  }
  // As a menu item sends it.
  SendMessageA(control, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  // SendMessage returns after the control's window has handled the message, so the states read
  // here already show the command's effect.
  if (HostToolbar* toolbar = s.Container().Toolbar()) toolbar->UpdateStates(s.Container().Control());
  return kExitOk;
}

int CmdSaveConfiguration(HostSession& s, const HostCommand& c) {
  if (c.args.size() != 1) return BadArguments(s, c, "save-config FILE");
  int code = kExitOk;
  ComRef<ITelmiraActiveX> telmira =
      ControlInterface<ITelmiraActiveX>(s, c, IID_ITelmiraActiveX, "ITelmiraActiveX", &code);
  if (!telmira) return code;
  VARIANT lines;
  VariantInit(&lines);
  const HRESULT hr = telmira->SaveConfiguration(&lines);
  if (FAILED(hr)) return CmdSimple(s, c, hr, "ITelmiraActiveX::SaveConfiguration");
  std::string text;
  // The elements are read only from an array of BSTRs; with any other type the text stays empty.
  if (lines.vt == (VT_ARRAY | VT_BSTR) && lines.parray) {
    // These starting values make the loop below run zero times if the bounds can't be read.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(lines.parray, 1, &low);
    SafeArrayGetUBound(lines.parray, 1, &high);
    for (LONG i = low; i <= high; ++i) {
      BSTR line = nullptr;
      // SafeArrayGetElement hands out a copy of the string, which has to be freed here for each
      // element.
      if (SUCCEEDED(SafeArrayGetElement(lines.parray, &i, &line))) {
        // The line ends are written out as CR LF, and the binary stream below keeps them from
        // being translated a second time.
        text += Narrow(line) + "\r\n";
        SysFreeString(line);
      }
    }
  }
  // Also destroys the array and its strings.
  VariantClear(&lines);
  std::ofstream out(s.HostFile(c.args[0]), std::ios::binary);
  out << text;
  if (!out.good()) {
    std::fprintf(s.Err(), "%s: could not write %s\n", c.where.c_str(), c.args[0].c_str());
    return kExitCommandFailed;
  }
  return kExitOk;
}

// The lines of a text file (blank lines and '#' comments left out) as the
// host hands configurations over: VT_ARRAY | VT_BSTR in the ANSI code page.
HRESULT LinesFileToArray(const std::string& path, VARIANT* out, std::string* error) {
  // *out is written only on success, and *error only when the file can't be read. Callers can
  // therefore clear a variant they initialised beforehand on any path, and tell the two kinds of
  // failure apart.
  std::string text;
  if (!ReadTextFile(path, &text)) {
    *error = "cannot read " + path;
    return E_FAIL;
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so a CR LF line end leaves the CR on the line; without
    // this, blank lines would not be recognised as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a '#' in the first column makes a comment; after a space or within a value it stays
    // part of the line. The text "a=1", "", "#note", "b=2" gives two elements.
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  // A file without usable lines gives a valid array of zero elements, not an error.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(lines.size()); ++i) {
    BSTR element = SysAllocString(Widen(lines[static_cast<size_t>(i)]).c_str());
    const HRESULT hr = element ? SafeArrayPutElement(array, &i, element) : E_OUTOFMEMORY;
    SysFreeString(element);  // the array keeps its own copy
    if (FAILED(hr)) {
      // Destroying the array also frees the strings that were stored before the failure.
      SafeArrayDestroy(array);
      return hr;
    }
  }
  VariantInit(out);
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = array;
  return S_OK;
}

// Loads a file and passes its lines to one of two methods of the same interface; gpsObjects
// selects the method, the usage text and the name in the failure message.
int CmdConfiguration(HostSession& s, const HostCommand& c, bool gpsObjects) {
  const char* usage = gpsObjects ? "gps-config FILE" : "load-config FILE";
  if (c.args.size() != 1) return BadArguments(s, c, usage);
  int code = kExitOk;
  ComRef<ITelmiraActiveX> telmira =
      ControlInterface<ITelmiraActiveX>(s, c, IID_ITelmiraActiveX, "ITelmiraActiveX", &code);
  if (!telmira) return code;
  VARIANT lines;
  VariantInit(&lines);
  std::string error;
  if (FAILED(LinesFileToArray(s.HostFile(c.args[0]), &lines, &error))) {
    // An empty error text means that the file was read but the array could not be built.
    std::fprintf(s.Err(), "%s: %s\n", c.where.c_str(), error.empty() ? "out of memory" : error.c_str());
    return kExitUsage;
  }
  const HRESULT hr = gpsObjects ? telmira->SetGpsObjectConfiguration(lines)
                                : telmira->LoadConfiguration(lines);
  // The array still belongs to the host after the call, so it is released here whether or not the
  // control accepted it.
  VariantClear(&lines);
  return CmdSimple(s, c, hr,
                   gpsObjects ? "ITelmiraActiveX::SetGpsObjectConfiguration"
                              : "ITelmiraActiveX::LoadConfiguration");
}

int CmdVisibleRect(HostSession& s, const HostCommand& c) {
  if (!c.args.empty()) return BadArguments(s, c, "visible-rect");
  HWND control = s.Container().ControlWindow();
  if (!control) {
    std::fprintf(s.Err(), "%s: the control has no window\n", c.where.c_str());
    return kExitCommandFailed;
  }
  ComRef<ITelmiraActiveX8> telmira8;
  const HRESULT qi = s.Container().QueryControl(IID_ITelmiraActiveX8, telmira8);
  if (FAILED(qi)) {
    // Without the report the control keeps its overlay hidden: a picture
    // without marks, which is no reason to stop the run.
    std::fprintf(s.Err(), "%s: warning: the control does not offer ITelmiraActiveX8 (%s); no "
                          "visible rectangle reported\n",
                 c.where.c_str(), FormatHresult(qi).c_str());
    return kExitOk;
  }
  RECT rc{};
  GetWindowRect(control, &rc);
  // The method gets screen coordinates as position and size, not as two corners: a window at (100,
  // 50)-(900, 650) is reported as 100, 50, 800, 600.
  return CmdSimple(s, c, telmira8->SetVisibleRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
                   "ITelmiraActiveX8::SetVisibleRect");
}

int CmdWaitClose(HostSession& s, const HostCommand& c) {
  if (!c.args.empty()) return BadArguments(s, c, "wait-close");
  // Without a window there is nothing to be closed, and the loop below would have no event to end
  // it.
  if (!s.Container().Window()) return kExitOk;
  // PumpFor answers false once the window is closed; until then each round runs the message loop
  // for another second.
  while (PumpFor(1000)) {
  }
  // Keeps Run from carrying out the commands that follow, which would find no window; the run
  // still ends with kExitOk.
  s.stopped = true;
  return kExitOk;
}

}  // namespace

// Reads the bytes as they are, without translating line ends, and leaves *text untouched on
// failure.
bool ReadTextFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Tests the input stream and not the buffer: copying an empty file sets the fail bit on the
  // buffer, yet an empty file is a valid result and gives an empty text.
  if (in.bad()) return false;
  *text = buffer.str();
  return true;
}

// --- session ------------------------------------------------------------------

HostSession::HostSession(const HostOptions& options, FILE* out, FILE* err)
    : m_container(options), m_out(out), m_err(err) {}

// The order matters. The sinks are disconnected while Close lets go of the control, then the end
// checks run against a control that has been closed, and the kept objects are let go last so that
// the checks can still use them. An exception from one check is swallowed, because it must not
// leave the destructor and must not stop the remaining checks.
HostSession::~HostSession() {
  m_container.Close([this] { m_connections.UnadviseAll(); });
  m_connections.UnadviseAll();
  for (auto& check : m_atEnd) {
    try {
      check();
    } catch (...) {
    }
  }
  m_kept.clear();
}

// The entry stays until the destructor has run the end checks.
void HostSession::Keep(IUnknown* object) { m_kept.emplace_back(object); }

std::string HostSession::HostFile(const std::string& name) const {
  // A drive letter or a leading double backslash marks a name as absolute. A name with a single
  // leading backslash counts as relative and is appended to the host directory.
  const bool absolute = name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
  // Before host-directory has succeeded, hostDirectory adds nothing and a relative name is left to
  // the process's current directory.
  if (absolute || hostDirectory.empty() || name.empty()) return name;
  return hostDirectory + name;
}

// The checks run in the order in which they were added, after the control has been closed.
void HostSession::AtEnd(std::function<void()> check) { m_atEnd.push_back(std::move(check)); }

// --- script -------------------------------------------------------------------

HostScript::HostScript() {
  // Each entry pairs the word that starts a script line with its help line and its handler. Parse
  // accepts only words registered here or added later through Register.
  Register("embed", "embed PROGID|{CLSID} [MODULE]  create (from MODULE's DllGetClassObject when given) and activate in place", CmdEmbed);
  Register("size", "size WIDTH HEIGHT               size the window's client area", CmdSize);
  Register("rect", "rect LEFT TOP RIGHT BOTTOM       place the control in the window", CmdRect);
  // Commands that consist of one container call are wrapped in a lambda that makes the call and
  // leaves the reporting to CmdSimple.
  Register("uiactivate", "uiactivate                       UI-activate the control",
           [](HostSession& s, const HostCommand& c) {
             return CmdSimple(s, c, s.Container().UIActivate(), "OLEIVERB_UIACTIVATE");
           });
  Register("deactivate", "deactivate                       deactivate in place",
           [](HostSession& s, const HostCommand& c) {
             return CmdSimple(s, c, s.Container().Deactivate(), "InPlaceDeactivate");
           });
  Register("pump", "pump MILLISECONDS                run the message loop", CmdPump);
  Register("screenshot", "screenshot PATH [print|screen]   save the window as PNG", CmdScreenshot);
  Register("layout", "layout PATH                      write the control's named windows and their places", CmdLayout);
  Register("close", "close                            disconnect, close and release the control", CmdClose);
  Register("log", "log                              print the container's call log", CmdLog);
  Register("host-directory", "host-directory DIR               make DIR the host's directory (ITelmiraActiveX3::SetHostDirectory)", CmdHostDirectory);
  Register("language", "language CODE                    ITelmiraActiveX::SetLanguage (1, 49, 81)", CmdLanguage);
  Register("toolbar", "toolbar                          build the toolbar from the control's command table", CmdToolbar);
  Register("press", "press ID                         click the toolbar's button of command ID", CmdPress);
  Register("command", "command ID                       send command ID to the control as a menu does", CmdCommand);
  Register("save-config", "save-config FILE                 ITelmiraActiveX::SaveConfiguration into FILE", CmdSaveConfiguration);
  Register("load-config", "load-config FILE                 ITelmiraActiveX::LoadConfiguration with FILE's key=value lines",
           [](HostSession& s, const HostCommand& c) { return CmdConfiguration(s, c, false); });
  Register("gps-config", "gps-config FILE                  ITelmiraActiveX::SetGpsObjectConfiguration with FILE's lines",
           [](HostSession& s, const HostCommand& c) { return CmdConfiguration(s, c, true); });
  // The inner lambda is the function pointer that CmdTelmira calls once it has obtained the
  // interface.
  Register("create-map", "create-map                       ITelmiraActiveX::CreateMapWindow",
           [](HostSession& s, const HostCommand& c) {
             return CmdTelmira(s, c, "ITelmiraActiveX::CreateMapWindow",
                               [](ITelmiraActiveX* t) { return t->CreateMapWindow(); });
           });
  Register("figra-create", "figra-create TEMPLATE            IFigra::CreateObject: an instance of the template", CmdFigraCreate);
  Register("initialize", "initialize                       ITelmiraActiveX::Initialize",
           [](HostSession& s, const HostCommand& c) {
             return CmdTelmira(s, c, "ITelmiraActiveX::Initialize",
                               [](ITelmiraActiveX* t) { return t->Initialize(); });
           });
  Register("start", "start                            ITelmiraActiveX::OnMeasurementStart",
           [](HostSession& s, const HostCommand& c) {
             return CmdTelmira(s, c, "ITelmiraActiveX::OnMeasurementStart",
                               [](ITelmiraActiveX* t) { return t->OnMeasurementStart(); });
           });
  Register("stop", "stop                             ITelmiraActiveX::OnMeasurementStop",
           [](HostSession& s, const HostCommand& c) {
             return CmdTelmira(s, c, "ITelmiraActiveX::OnMeasurementStop",
                               [](ITelmiraActiveX* t) { return t->OnMeasurementStop(); });
           });
  Register("visible-rect", "visible-rect                     report the control's screen rectangle (ITelmiraActiveX8::SetVisibleRect)", CmdVisibleRect);
  Register("wait-close", "wait-close                       run until the window is closed", CmdWaitClose);
}

void HostScript::Register(const std::string& name, const std::string& usage,
                          HostCommandHandler handler) {
  // Registering a name again replaces the earlier entry, built-in commands included.
  m_commands[name] = Entry{usage, std::move(handler)};
}

std::string HostScript::Usage() const {
  std::string text;
  for (const auto& [name, entry] : m_commands) text += "  " + entry.usage + "\n";
  return text;
}

// Checks the quotes and command names of the whole text without running anything, so a typo in the
// last line is found before the first command acts. Argument counts and values are left to the
// handlers. On failure, *out still holds the commands of the lines before the bad one.
bool HostScript::Parse(const std::string& text, const std::string& source,
                       std::vector<HostCommand>* out, std::string* error) const {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counts blank and comment lines too, so the number in a message matches the one an editor
    // shows, starting at 1.
    ++number;
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that a pair of quotes with nothing between them still
    // yields an empty argument.
    bool inWord = false;
    bool quoted = false;
    for (char ch : line) {
      // Inside quotes, blanks and '#' are ordinary characters, and there is no escape for a quote.
      // The line: embed "My Lib.Ctl" # test, gives the words embed and My Lib.Ctl. Quoted and
      // plain parts that touch form one word, so ab"c d"e becomes abc de.
      if (quoted) {
        if (ch == '"') {
          quoted = false;
        } else {
          word += ch;
        }
      } else if (ch == '"') {
        quoted = true;
        inWord = true;
      } else if (ch == '#') {
        // Ends the line even in the middle of a word: a#b gives the word a, which is pushed after
        // the loop.
        break;
      } else if (ch == ' ' || ch == '\t' || ch == '\r') {
        // Runs of blanks add no empty words, because inWord is false after the first one. The CR
        // is treated as a blank so that files with CR LF line ends parse the same.
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += ch;
        inWord = true;
      }
    }
    const std::string where = source + ":" + std::to_string(number);
    // A quote must close on its own line, as the state starts afresh with the next one.
    if (quoted) {
      if (error) *error = where + ": unterminated quote";
      return false;
    }
    // The last word has no blank after it to push it inside the loop.
    if (inWord) words.push_back(word);
    if (words.empty()) continue;
    if (!Has(words[0])) {
      if (error) *error = where + ": unknown command \"" + words[0] + "\"";
      return false;
    }
    HostCommand command;
    command.name = words[0];
    command.args.assign(words.begin() + 1, words.end());
    command.where = where;
    out->push_back(std::move(command));
  }
  return true;
}

// Returns the code of the first command that fails and skips the rest. A stopped session ends the
// run early with kExitOk.
int HostScript::Run(HostSession& session, const std::vector<HostCommand>& commands) const {
  for (const HostCommand& command : commands) {
    if (session.stopped) break;
    // Looked up again because the list may have been put together without Parse, which is where
    // unknown names are otherwise refused.
    auto it = m_commands.find(command.name);
    if (it == m_commands.end()) {
      std::fprintf(session.Err(), "%s: unknown command \"%s\"\n", command.where.c_str(),
                   command.name.c_str());
      return kExitUsage;
    }
    // This starting value is what remains when the handler throws, so an exception counts as a
    // failed command.
    int code = kExitCommandFailed;
    try {
      code = it->second.handler(session, command);
    } catch (...) {
      std::fprintf(session.Err(), "%s: %s failed with an exception\n", command.where.c_str(),
                   command.name.c_str());
    }
    if (code != kExitOk) return code;
    // A host refreshes its toolbar after whatever changed the control.
    if (HostToolbar* toolbar = session.Container().Toolbar())
      toolbar->UpdateStates(session.Container().Control());
  }
  return kExitOk;
}

}  // namespace Host
