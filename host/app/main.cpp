// navrel-host: embeds an in-place control (by default the Navrel control) in
// a container window and drives it from the command line or a script.
// A console program, so that tests and scripts can read what it reports.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostScript.h"
#include "host/fakes/FakeHost.h"

namespace {

const char kDefaultProgId[] = "NAVREL.NavrelCtrl.110";

void PrintUsage(const Host::HostScript& script) {
  std::printf(
      "usage: navrel-host [options]\n"
      "  --progid NAME        the control's ProgID (default %s)\n"
      "  --clsid {GUID}       the control's class id instead\n"
      "  --module PATH        create it from this module's DllGetClassObject (no registry)\n"
      "  --size WxH           client size of the window (default 800x600)\n"
      "  --hidden             do not show the window\n"
      "  --frameless          a window without caption and frame (quick to open and close)\n"
      "  --connect-fakehost   connect the fake host to all seventeen callback points\n"
      "  --ui-activate        UI-activate the control after embedding\n"
      "  --script FILE        run FILE's commands after embedding\n"
      "  --pump MS            run the message loop for MS milliseconds (default 0)\n"
      "  --screenshot PATH    save the window as PNG before closing\n"
      "  --log                print the container's call log at the end\n"
      "  --no-embed           embed nothing unless the script does\n"
      "script commands:\n%s",
      kDefaultProgId, script.Usage().c_str());
}

// Commands that need the fake host; *connected is the one connected (the session
// keeps it alive).
void RegisterFakeHostCommands(Host::HostScript& script, Host::FakeHost** connected) {
  script.Register(
      "connect-fakehost", "connect-fakehost                 connect the fake host to all points",
      [connected](Host::HostSession& s, const Host::HostCommand& c) -> int {
        if (!s.Container().Control()) {
          std::fprintf(s.Err(), "%s: no control to connect to\n", c.where.c_str());
          return Host::kExitCommandFailed;
        }
        Host::FakeHost* fake = Host::FakeHost::Create();
        s.Keep(fake);
        *connected = fake;
        std::vector<std::string> failures;
        const int count = Host::AdviseFakeHostOnAll(s.Container().Control(), fake,
                                                    s.Connections(), &failures);
        std::fprintf(s.Out(), "fake host connected to %d of %zu points\n", count,
                     Host::FakeHost::Interfaces().size());
        for (const std::string& f : failures) {
          std::fprintf(s.Err(), "could not connect %s\n", f.c_str());
        }
        fake->Release();  // the session keeps its own reference
        return failures.empty() ? Host::kExitOk : Host::kExitCommandFailed;
      });
  script.Register(
      "check-fakehost", "check-fakehost                   report leaks and faults the fake host saw",
      [connected](Host::HostSession& s, const Host::HostCommand& c) -> int {
        if (!*connected) {
          std::fprintf(s.Err(), "%s: the fake host is not connected\n", c.where.c_str());
          return Host::kExitCommandFailed;
        }
        const std::vector<std::string> problems = (*connected)->ExpectBalanced();
        for (const std::string& p : problems) std::fprintf(s.Err(), "fake host: %s\n", p.c_str());
        if (!problems.empty()) return Host::kExitHostProblems;
        std::fprintf(s.Out(), "fake host: balanced\n");
        return Host::kExitOk;
      });
}

bool ParseSize(const char* text, int* w, int* h) {
  int a = 0;
  int b = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &a, &b, &tail) != 2 || a <= 0 || b <= 0 || a > 16384 ||
      b > 16384) {
    return false;
  }
  *w = a;
  *h = b;
  return true;
}

int Run(int argc, char** argv) {
  Host::HostScript script;
  Host::FakeHost* fake = nullptr;
  RegisterFakeHostCommands(script, &fake);

  Host::HostOptions options;
  options.quitOnDestroy = true;
  std::string control = kDefaultProgId;
  std::string module;
  std::string scriptFile;
  std::string screenshot;
  long pumpMs = 0;
  bool connect = false;
  bool uiActivate = false;
  bool log = false;
  bool embed = true;
  bool controlGiven = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (arg == "--progid" || arg == "--clsid") {
      if (!(v = value(arg.c_str()))) return Host::kExitUsage;
      control = v;
      controlGiven = true;
      if (arg == "--clsid") {
        CLSID clsid;
        if (!Host::ParseClassId(control, &clsid)) {
          std::fprintf(stderr, "not a class id: %s\n", v);
          return Host::kExitUsage;
        }
      }
    } else if (arg == "--module") {
      if (!(v = value("--module"))) return Host::kExitUsage;
      module = v;
    } else if (arg == "--size") {
      if (!(v = value("--size"))) return Host::kExitUsage;
      if (!ParseSize(v, &options.width, &options.height)) {
        std::fprintf(stderr, "not a size WxH: %s\n", v);
        return Host::kExitUsage;
      }
    } else if (arg == "--hidden") {
      options.visible = false;
    } else if (arg == "--frameless") {
      options.frameless = true;
    } else if (arg == "--connect-fakehost") {
      connect = true;
    } else if (arg == "--ui-activate") {
      uiActivate = true;
    } else if (arg == "--script") {
      if (!(v = value("--script"))) return Host::kExitUsage;
      scriptFile = v;
    } else if (arg == "--pump") {
      if (!(v = value("--pump"))) return Host::kExitUsage;
      char* end = nullptr;
      pumpMs = std::strtol(v, &end, 10);
      if (!end || *end || pumpMs < 0) {
        std::fprintf(stderr, "not a number of milliseconds: %s\n", v);
        return Host::kExitUsage;
      }
    } else if (arg == "--screenshot") {
      if (!(v = value("--screenshot"))) return Host::kExitUsage;
      screenshot = v;
    } else if (arg == "--log") {
      log = true;
    } else if (arg == "--no-embed") {
      embed = false;
    } else if (arg == "--help" || arg == "-h" || arg == "/?") {
      PrintUsage(script);
      return Host::kExitOk;
    } else {
      std::fprintf(stderr, "unknown option: %s (try --help)\n", arg.c_str());
      return Host::kExitUsage;
    }
  }
  if (!embed && controlGiven) {
    std::fprintf(stderr, "--no-embed and a control exclude each other\n");
    return Host::kExitUsage;
  }

  // The run as commands, so that a script continues where the options end.
  std::vector<Host::HostCommand> commands;
  auto add = [&](std::string name, std::vector<std::string> args) {
    commands.push_back(Host::HostCommand{std::move(name), std::move(args), "command line"});
  };
  if (embed) {
    std::vector<std::string> args{control};
    if (!module.empty()) args.push_back(module);
    add("embed", args);
    if (connect) add("connect-fakehost", {});
    if (uiActivate) add("uiactivate", {});
  }
  if (!scriptFile.empty()) {
    std::string text;
    if (!Host::ReadTextFile(scriptFile, &text)) {
      std::fprintf(stderr, "could not read the script %s\n", scriptFile.c_str());
      return Host::kExitUsage;
    }
    std::string error;
    if (!script.Parse(text, scriptFile, &commands, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return Host::kExitUsage;
    }
  }
  if (pumpMs > 0) add("pump", {std::to_string(pumpMs)});
  if (!screenshot.empty()) add("screenshot", {screenshot});
  add("close", {});
  if (embed && connect) add("check-fakehost", {});
  if (log) add("log", {});

  Host::HostSession session(options, stdout, stderr);
  const HRESULT created = session.Container().Create();
  if (FAILED(created)) {
    std::fprintf(stderr, "could not create the host window: %s\n",
                 Host::FormatHresult(created).c_str());
    return Host::kExitCommandFailed;
  }
  return script.Run(session, commands);
}

}  // namespace

int main(int argc, char** argv) {
  const HRESULT hr = OleInitialize(nullptr);
  if (FAILED(hr)) {
    std::fprintf(stderr, "could not initialise OLE: %s\n", Host::FormatHresult(hr).c_str());
    return Host::kExitCommandFailed;
  }
  int code = Host::kExitCommandFailed;
  try {
    code = Run(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "navrel-host: unexpected exception\n");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  OleUninitialize();
  return code;
}
