// The host program's command layer: a session (the container, its sink
// connections, the objects it keeps alive and its output streams) and a
// table of named commands run in order, from the command line or from a
// script file of one command per line. Later runs add their own commands
// with Register.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/ComRef.h"
#include "host/Connections.h"
#include "host/HostContainer.h"

namespace Host {

// Exit codes of the host program; each command answers one.
enum HostExitCode {
  kExitOk = 0,
  kExitUsage = 1,         // bad command line, script or command arguments
  kExitCreateFailed = 2,  // the control could not be created
  kExitCommandFailed = 3, // embedding or another command failed
  kExitScreenshotFailed = 4,
  kExitHostProblems = 5,  // the fake host saw faults (leaks, double releases, ...)
};

struct HostCommand {
  std::string name;
  std::vector<std::string> args;
  std::string where;  // "script.txt:3" or "command line", for messages
};

class HostSession {
 public:
  HostSession(const HostOptions& options, FILE* out, FILE* err);
  // Disconnects the sinks, closes the control and then lets the kept objects go.
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  HostContainer& Container() { return m_container; }
  SinkConnections& Connections() { return m_connections; }
  FILE* Out() const { return m_out; }
  FILE* Err() const { return m_err; }
  // Keeps an object (a sink) referenced until the session ends.
  void Keep(IUnknown* object);
  // Runs at the end of the session, after the control is closed and before
  // the kept objects are released (final checks of fakes).
  void AtEnd(std::function<void()> check);
  // Set by commands (or by WM_QUIT) to end a script early without failure.
  bool stopped = false;
  // The control's language library from the last "language" command (its
  // toolbar pictures); null before. The control owns it.
  HMODULE languageModule = nullptr;
  // The host directory from "host-directory", with its trailing separator;
  // the host's own relative file names resolve against it too.
  std::string hostDirectory;
  // name as it is when absolute or when no host directory is set, else
  // within the host directory.
  std::string HostFile(const std::string& name) const;

 private:
  HostContainer m_container;
  SinkConnections m_connections;
  std::vector<ComRef<IUnknown>> m_kept;
  std::vector<std::function<void()>> m_atEnd;
  FILE* m_out;
  FILE* m_err;
};

// Handler of one command: the exit code (kExitOk to go on); it prints its
// own messages to the session's streams.
using HostCommandHandler = std::function<int(HostSession&, const HostCommand&)>;

class HostScript {
 public:
  // With the built-in commands: embed, size, rect, uiactivate, deactivate,
  // pump, screenshot, close, log, and those that drive the control through
  // its host interfaces: host-directory, language, load-config, gps-config,
  // save-config, create-map, initialize, visible-rect, start, stop; the
  // control's commands: toolbar, press, command; wait-close.
  HostScript();

  void Register(const std::string& name, const std::string& usage, HostCommandHandler handler);
  bool Has(const std::string& name) const { return m_commands.count(name) != 0; }
  // One usage line per command.
  std::string Usage() const;

  // Splits text into commands: one per line, words split at blanks, double
  // quotes keep blanks, '#' starts a comment. Unknown commands are errors.
  bool Parse(const std::string& text, const std::string& source, std::vector<HostCommand>* out,
             std::string* error) const;
  // Runs the commands in order and stops at the first that fails; its code.
  int Run(HostSession& session, const std::vector<HostCommand>& commands) const;

 private:
  struct Entry {
    std::string usage;
    HostCommandHandler handler;
  };
  std::map<std::string, Entry> m_commands;
};

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string* text);

}  // namespace Host
