// Runs of the real program as a child process in a test's program folder, for
// the paths that end the process. A run that must show a box gets an X server
// of its own; the box is found by its caption, compared with the framework's
// own box for the expected text and answered with Return.
#pragma once

#include "support/TestMachine.h"
#include "support/x11/XServer.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

struct ExpectedBox {
  std::string Caption;
  std::string Text;
  UINT Type;
};

struct ProgramRun {
  int ExitCode = -1;         // -1: it did not end by itself within the time
  bool BoxSeen = false;      // a visible window with the expected caption appeared
  std::string BoxCompared;   // the comparison's verdict: "same", or what differed
  std::vector<std::string> WindowsLeft;  // names of its visible windows when it was stopped
};

// Copies the built program into the folder (by default the machine's program
// folder; the data files are the test's to install) and runs it there, on the
// offscreen platform, or on the X server when a box is expected. Waits at
// most limitSeconds, besides the time the box's comparison takes. A drive
// step, when given, runs once as soon as the program's main window is shown
// on the X server, with that window, before the box is looked for.
ProgramRun RunProgram(const TestMachine& machine, const XServer* server, const ExpectedBox* box,
                      const std::filesystem::path& folder = {}, int limitSeconds = 30,
                      const std::function<void(const std::string& mainWindow)>& drive = {});

}  // namespace velmora::test
