// navrel-host: embeds an in-place control (by default the Navrel control) in
// a container window and drives it from the command line or a script.
// A console program, so that tests and scripts can read what it reports.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/HostControlInterfaces.h"
#include "host/HostScript.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "host/fakes/RecordingFile.h"
#include "platform/NumericCast.h"

namespace {

// Embedded when neither --progid nor --clsid is given.
const char kDefaultProgId[] = "NAVREL.NavrelCtrl.110";

// The command list comes from the script object, so the commands of this program must be
// registered before the help is printed.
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
      "  --toolbar            build a toolbar from the control's command table (English pictures)\n"
      "  --script FILE        run FILE's commands after embedding\n"
      "  --pump MS            run the message loop for MS milliseconds (default 0)\n"
      "  --screenshot PATH    save the window as PNG before closing\n"
      "  --log                print the container's call log at the end\n"
      "  --no-embed           embed nothing unless the script does\n"
      "  --demo DIR           the demo run on DIR's data: configuration.txt, gps-objects.txt,\n"
      "                       recording.csv (with the fake host; screenshot before stopping;\n"
      "                       default size 1240x768: the info pane and the whole map)\n"
      "  --play SECONDS       with --demo: play this much of the recording (default all)\n"
      "  --realtime           with --demo: play at the recording's pace\n"
      "  --wait-close         with --demo: stay open until the window is closed\n"
      "script commands:\n%s",
      kDefaultProgId, script.Usage().c_str());
}

// Commands that need the fake host; *connected is the one connected (the session
// keeps it alive).
void RegisterFakeHostCommands(Host::HostScript& script, Host::FakeHost** connected) {
  // The handlers keep a pointer to Run's local variable. That holds because they are called from
  // script.Run, while Run is still active.
  script.Register(
      "connect-fakehost", "connect-fakehost                 connect the fake host to all points",
      [connected](Host::HostSession& s, const Host::HostCommand& c) -> int {
        if (!s.Container().Control()) {
          std::fprintf(s.Err(), "%s: no control to connect to\n", c.where.c_str());
          return Host::kExitCommandFailed;
        }
        Host::FakeHost* fake = Host::FakeHost::Create();
        // The session takes its reference before the one from Create is released below, so
        // *connected stays valid for the later commands.
        s.Keep(fake);
        *connected = fake;
        std::vector<std::string> failures;
        const int count = Host::AdviseFakeHostOnAll(s.Container().Control(), fake,
                                                    s.Connections(), &failures);
        std::fprintf(s.Out(), "fake host connected to %d of %zu points\n", count,
                     Host::FakeHost::Interfaces().size());
        // Points that could not be connected are listed and make the command fail, but *connected
        // stays set to the fake host.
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
        // Leaks and faults have an exit code of their own, so a caller can tell them from a
        // command that could not run.
        if (!problems.empty()) return Host::kExitHostProblems;
        std::fprintf(s.Out(), "fake host: balanced\n");
        return Host::kExitOk;
      });
}

// The recording that the fake host plays; made by "recording", fed by "play".
struct Playback {
  // Null until a "recording" command has succeeded; another one replaces it. Both recording
  // commands share this object through a shared_ptr.
  std::unique_ptr<Host::RecordingPlayer> player;
};

// Hands one row after the other to the fake host and announces each as new
// data, through the given stretch of recording time. Played fast, the
// messages are pumped once per second of recording (the control extends its
// tracks from the recording when it paints, so the picture is the same);
// in real time the run waits for each sample's time.
int PlayRecording(Host::HostSession& s, const Host::HostCommand& c, Playback& playback,
                  double seconds, bool realtime) {
  Host::RecordingPlayer* player = playback.player.get();
  if (!player) {
    std::fprintf(s.Err(), "%s: no recording loaded\n", c.where.c_str());
    return Host::kExitCommandFailed;
  }
  Host::ComRef<ITelmiraActiveX> telmira;
  if (!s.Container().Control() ||
      FAILED(s.Container().QueryControl(IID_ITelmiraActiveX, telmira))) {
    std::fprintf(s.Err(), "%s: the control does not offer ITelmiraActiveX\n", c.where.c_str());
    return Host::kExitCommandFailed;
  }
  const int64_t first = player->NextTime();
  // Recording time is in nanoseconds, and negative seconds mean no limit. The stretch starts at
  // the next unplayed row, so repeated commands continue where the last one ended. With the next
  // row at 2.0 s, 3 seconds give an end of 5.0 s, and a row at exactly 5.0 s is left for the next
  // command.
  const int64_t end = seconds < 0 ? INT64_MAX : first + Base::TruncToInt64(seconds * 1.0e9);
  const ULONGLONG startTick = GetTickCount64();
  int64_t lastPumped = first;
  size_t played = 0;
  while (!player->AtEnd() && player->NextTime() < end) {
    // The row goes to the fake host before OnNewData announces it, so the sample is there when the
    // control asks for it.
    const int64_t time = player->PlayRow();
    ++played;
    const HRESULT hr = telmira->OnNewData(static_cast<ULONGLONG>(time));
    if (FAILED(hr)) {
      std::fprintf(s.Err(), "%s: ITelmiraActiveX::OnNewData failed with %s\n", c.where.c_str(),
                   Host::FormatHresult(hr).c_str());
      return Host::kExitCommandFailed;
    }
    bool open = true;
    if (realtime) {
      // Dividing by 1000000 turns nanoseconds into milliseconds: a row 1.5 s after the first is
      // due 1500 ms after the start. Due times count from the start and not from the previous row,
      // so small delays don't add up.
      const ULONGLONG due = startTick + static_cast<ULONGLONG>((time - first) / 1000000);
      const ULONGLONG now = GetTickCount64();
      // A row that is already late waits 0 ms, but the messages in the queue are still handled.
      // Without that check the unsigned difference would wrap to a huge wait.
      open = Host::PumpFor(due > now ? static_cast<DWORD>(due - now) : 0);
    } else if (time - lastPumped >= 1000000000 || player->AtEnd()) {
      // The next second counts from the row just pumped. With rows every 0.4 s from 0.0, the pump
      // runs at 1.2 and again at 2.4. The last row of the recording is pumped whatever its time.
      lastPumped = time;
      open = Host::PumpFor(0);
    }
    // PumpFor answers false when WM_QUIT came. The flag tells the session that the run is over.
    if (!open) {
      s.stopped = true;
      break;
    }
  }
  // A stretch that ends at its time limit may have announced rows since the last pump, so the
  // queue is drained once more.
  if (!s.stopped && !Host::PumpFor(0)) s.stopped = true;
  const size_t at = player->Position();
  // Position is one past the last row played. At 0 there is no such row, and the start time is
  // reported instead.
  const int64_t last = at == 0 ? first : player->Data().times[at - 1];
  std::fprintf(s.Out(), "played %zu samples, up to %.1f s\n", played, static_cast<double>(last) / 1.0e9);
  // A window closed during playback ends the command early but doesn't count as a failure.
  return Host::kExitOk;
}

void RegisterRecordingCommands(Host::HostScript& script, Host::FakeHost** connected,
                               std::shared_ptr<Playback> playback) {
  script.Register(
      "recording", "recording FILE [DEVICE]          the fake host's signals and samples come from FILE\n"
                   "                                 (also named DEVICE:<DEVICE>:<signal>)",
      [connected, playback](Host::HostSession& s, const Host::HostCommand& c) -> int {
        if (c.args.empty() || c.args.size() > 2) {
          std::fprintf(s.Err(), "%s: usage: recording FILE [DEVICE]\n", c.where.c_str());
          return Host::kExitUsage;
        }
        // The player is built on the fake host that is connected at this moment, so
        // connect-fakehost has to come first.
        if (!*connected) {
          std::fprintf(s.Err(), "%s: the fake host is not connected\n", c.where.c_str());
          return Host::kExitCommandFailed;
        }
        Host::Recording recording;
        std::string error;
        // Loaded into a local first, so a file that can't be read leaves an earlier recording in
        // place.
        if (!Host::LoadRecording(s.HostFile(c.args[0]), &recording, &error)) {
          std::fprintf(s.Err(), "%s: %s\n", c.where.c_str(), error.c_str());
          return Host::kExitUsage;
        }
        // Without a DEVICE argument the player gets an empty device name.
        playback->player = std::make_unique<Host::RecordingPlayer>(
            *connected, std::move(recording), c.args.size() == 2 ? c.args[1] : std::string());
        std::fprintf(s.Out(), "recording: %zu signals, %zu samples\n",
                     playback->player->Data().signals.size(), playback->player->Data().rows.size());
        return Host::kExitOk;
      });
  script.Register(
      "play", "play SECONDS|all [realtime]      feed that much of the recording as a live measurement",
      [playback](Host::HostSession& s, const Host::HostCommand& c) -> int {
        // A negative value stands for "all"; PlayRecording then sets no end time.
        double seconds = -1.0;
        bool ok = !c.args.empty() && c.args.size() <= 2;
        if (ok && c.args[0] != "all") {
          char* end = nullptr;
          seconds = std::strtod(c.args[0].c_str(), &end);
          // The whole argument must be a number: "3s" stops at the s and is refused. The
          // comparisons also refuse nan. The upper limit of 1.0e6 seconds makes 1.0e15
          // nanoseconds, well within int64_t.
          ok = end && *end == '\0' && seconds >= 0.0 && seconds <= 1.0e6;
        }
        // The only second argument allowed is "realtime", so further down the count of arguments
        // alone tells whether it was given.
        if (ok && c.args.size() == 2) ok = c.args[1] == "realtime";
        if (!ok) {
          std::fprintf(s.Err(), "%s: usage: play SECONDS|all [realtime]\n", c.where.c_str());
          return Host::kExitUsage;
        }
        return PlayRecording(s, c, *playback, seconds, c.args.size() == 2);
      });
}

// DIR joined with a file name.
std::string InDirectory(const std::string& dir, const char* name) {
  // With no directory the plain name is used, which is relative to the current directory.
  if (dir.empty()) return name;
  const char last = dir.back();
  // A separator is added only where there is none: both "data" and "data\" with "a.txt" give
  // "data\a.txt".
  return dir + (last == '\\' || last == '/' ? "" : "\\") + name;
}

bool ParseSize(const char* text, int* w, int* h) {
  int a = 0;
  int b = 0;
  char tail = 0;
  // The extra %c catches trailing text: "800x600" converts two values and passes, "800x600p"
  // converts three and "800" only one, and both are refused. The outputs are written only on
  // success, so a bad size leaves the caller's values alone.
  if (std::sscanf(text, "%dx%d%c", &a, &b, &tail) != 2 || a <= 0 || b <= 0 || a > 16384 ||
      b > 16384) {
    return false;
  }
  *w = a;
  *h = b;
  return true;
}

// Turns the options into a list of script commands, adds those of the script file and runs the
// whole list in one session. Options and script are checked before the window is created, so a
// usage error opens nothing.
int Run(int argc, char** argv) {
  Host::HostScript script;
  // Set by connect-fakehost while the commands run. It holds no reference of its own; the session
  // does.
  Host::FakeHost* fake = nullptr;
  RegisterFakeHostCommands(script, &fake);
  auto playback = std::make_shared<Playback>();
  RegisterRecordingCommands(script, &fake, playback);

  Host::HostOptions options;
  options.quitOnDestroy = true;
  std::string control = kDefaultProgId;
  std::string module;
  std::string scriptFile;
  std::string screenshot;
  long pumpMs = 0;
  bool connect = false;
  bool uiActivate = false;
  bool toolbar = false;
  bool log = false;
  bool embed = true;
  // Kept apart because control always holds a name, the default if nothing else. The check against
  // --no-embed needs to know whether the user chose one.
  bool controlGiven = false;
  std::string demo;
  std::string play = "all";
  bool realtime = false;
  bool waitClose = false;
  // Lets --demo pick its larger size only when the user gave none, even if the user asked for
  // exactly the default size.
  bool sizeGiven = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it as an option. Returns null, with the message already printed, when the option is the last
    // argument.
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
      // Parsed only to refuse a bad id early. The text itself goes to the embed command, as a
      // ProgID does, and the later of --progid and --clsid wins.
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
      sizeGiven = true;
    } else if (arg == "--hidden") {
      options.visible = false;
    } else if (arg == "--frameless") {
      options.frameless = true;
    } else if (arg == "--connect-fakehost") {
      connect = true;
    } else if (arg == "--ui-activate") {
      uiActivate = true;
    } else if (arg == "--toolbar") {
      toolbar = true;
    } else if (arg == "--script") {
      if (!(v = value("--script"))) return Host::kExitUsage;
      scriptFile = v;
    } else if (arg == "--pump") {
      if (!(v = value("--pump"))) return Host::kExitUsage;
      char* end = nullptr;
      pumpMs = std::strtol(v, &end, 10);
      // The whole text must be a number: "250ms" stops at the m and is refused. 0 is allowed and
      // adds no pump command.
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
    } else if (arg == "--demo") {
      if (!(v = value("--demo"))) return Host::kExitUsage;
      demo = v;
    } else if (arg == "--play") {
      if (!(v = value("--play"))) return Host::kExitUsage;
      play = v;
    } else if (arg == "--realtime") {
      realtime = true;
    } else if (arg == "--wait-close") {
      waitClose = true;
    } else if (arg == "--help" || arg == "-h" || arg == "/?") {
      // Options are handled from left to right, so an error before --help is reported instead of
      // the help.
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
  // A demo queues its own fixed commands for the embedded control, so it can't run without one or
  // be mixed with a script.
  if (!demo.empty() && (!embed || !scriptFile.empty())) {
    std::fprintf(stderr, "--demo runs its own commands: no --no-embed or --script with it\n");
    return Host::kExitUsage;
  }
  // These options only shape the demo's commands and would have no effect without it.
  if (demo.empty() && (realtime || waitClose || play != "all")) {
    std::fprintf(stderr, "--play, --realtime and --wait-close go with --demo\n");
    return Host::kExitUsage;
  }
  if (!demo.empty()) {
    // Absolute: the host's own files are named by it.
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(demo.c_str(), MAX_PATH, full, nullptr);
    // On success the result is the length without the terminator; if the buffer is too small it is
    // the size needed. Both 0 and anything from MAX_PATH up therefore mean that full is not
    // usable. Whether the directory exists is not checked here.
    if (n == 0 || n >= MAX_PATH) {
      std::fprintf(stderr, "not a directory: %s\n", demo.c_str());
      return Host::kExitUsage;
    }
    demo = full;
    if (!sizeGiven) {
      // Room for the whole demo map.
      options.width = 1240;
      options.height = 768;
    }
    if (!screenshot.empty() && GetFullPathNameA(screenshot.c_str(), MAX_PATH, full, nullptr) > 0) {
      screenshot = full;
    }
  }

  // The run as commands, so that a script continues where the options end.
  std::vector<Host::HostCommand> commands;
  // The text "command line" takes the place of a script position, so error messages show that the
  // command came from an option.
  auto add = [&](std::string name, std::vector<std::string> args) {
    commands.push_back(Host::HostCommand{std::move(name), std::move(args), "command line"});
  };
  if (embed) {
    // The embed command takes the control and, only if --module was given, the module to create it
    // from.
    std::vector<std::string> args{control};
    if (!module.empty()) args.push_back(module);
    add("embed", args);
    // A demo needs the fake host even without --connect-fakehost, because the recording command
    // refuses to run before it is connected.
    if (connect || !demo.empty()) add("connect-fakehost", {});
    if (uiActivate) add("uiactivate", {});
    // The toolbar's pictures lie in the control's language library; a host
    // builds its toolbar before the control makes its map window.
    if (toolbar) {
      add("language", {"1"});
      add("toolbar", {});
    }
  }
  if (!demo.empty()) {
    // The set-up a measurement host makes, then a live measurement. The
    // language comes first: texts keep the language they were first read in.
    if (!toolbar) add("language", {"1"});
    add("host-directory", {demo});
    // The graphic objects name the signals by the recording's device.
    add("recording", {InDirectory(demo, "recording.csv"), "Demo"});
    add("load-config", {InDirectory(demo, "configuration.txt")});
    add("gps-config", {InDirectory(demo, "gps-objects.txt")});
    add("create-map", {});
    add("initialize", {});
    // An instance of the module's first graphic-object template.
    add("figra-create", {"1"});
    add("visible-rect", {});
    // Gives the messages caused by the set-up time to be handled before the measurement starts.
    add("pump", {"100"});
    add("start", {});
    // The text of --play is passed on as it is and checked by the play command, so a bad value
    // ends with that command's usage message.
    std::vector<std::string> playArgs{play};
    if (realtime) playArgs.push_back("realtime");
    add("play", playArgs);
    // Lets the control handle what the last samples caused before the picture is taken.
    add("pump", {"300"});
    // Taken before stop, so the picture shows the running measurement. The layout file is named
    // after it: "run.png" gives "run.png.layout.txt".
    if (!screenshot.empty()) {
      add("screenshot", {screenshot});
      // Where the map and the info pane lie in the picture.
      add("layout", {screenshot + ".layout.txt"});
    }
    // Also before stop, so the measurement stays started while the user looks at the window.
    if (waitClose) add("wait-close", {});
    add("stop", {});
  }
  if (!scriptFile.empty()) {
    std::string text;
    if (!Host::ReadTextFile(scriptFile, &text)) {
      std::fprintf(stderr, "could not read the script %s\n", scriptFile.c_str());
      return Host::kExitUsage;
    }
    std::string error;
    // The whole script is parsed before anything runs, so a mistake on its last line still keeps
    // the first command from starting.
    if (!script.Parse(text, scriptFile, &commands, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return Host::kExitUsage;
    }
  }
  // Queued behind the script's commands, so --pump and --screenshot work on the state the script
  // leaves.
  if (pumpMs > 0) add("pump", {std::to_string(pumpMs)});
  // A demo has queued its screenshot already, before stop; a second one here would overwrite it.
  if (!screenshot.empty() && demo.empty()) add("screenshot", {screenshot});
  // The close comes before the check, so that references the control gives back while closing are
  // not reported as leaks. The log comes last and so includes the closing.
  add("close", {});
  // The same condition that queued connect-fakehost; without it the check would fail because no
  // fake host is connected. A script that connects one itself has to ask for the check itself.
  if (embed && (connect || !demo.empty())) add("check-fakehost", {});
  if (log) add("log", {});

  // Declared after the script, the fake host pointer and the playback, so it is destroyed before
  // the variables that the command handlers point to.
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
  // In-place embedding needs OLE on this thread, not just COM. A result of S_FALSE passes the
  // check too, and it also has to be matched by OleUninitialize.
  const HRESULT hr = OleInitialize(nullptr);
  if (FAILED(hr)) {
    std::fprintf(stderr, "could not initialise OLE: %s\n", Host::FormatHresult(hr).c_str());
    return Host::kExitCommandFailed;
  }
  // Stays at failure unless Run returns, so an exception ends with this code.
  int code = Host::kExitCommandFailed;
  try {
    // Run is a function of its own so that its session and the COM references in it are gone
    // before OleUninitialize.
    code = Run(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "navrel-host: unexpected exception\n");
  }
  // Output to a pipe or file is buffered, so it is written out here, before OLE is shut down.
  std::fflush(stdout);
  std::fflush(stderr);
  OleUninitialize();
  return code;
}
