// What the launcher's tests need around a real launcher: processes of their
// own, an X server with a notification area, and the X clients that look at
// and drive its windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// A process started by the test, with the test's environment changed by
// Environment; ended when the object goes while it still runs.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
               const std::string& outputFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code once the process has ended (nullopt while it still runs
  // after the time given); a process ended by a signal gives -signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running() { return !WaitForExit(std::chrono::milliseconds(0)).has_value(); }

  pid_t Pid = -1;

 private:
  std::optional<int> ExitCode;
};

// Polls condition every 50 ms until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// An X server of the test's own on a free display, with trayer as the
// notification area; its notes go into folder.
class XDisplay {
 public:
  explicit XDisplay(const std::filesystem::path& folder);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":N"
  const std::string& Name() const { return Display; }
  // The environment in which a Qt program shows its windows here.
  std::map<std::string, std::string> Environment() const;

  // Runs an X client (xdotool, xwininfo) against this display; its output.
  std::string Run(const std::string& command) const;

  // Windows are named by their decimal ids. The notification-area icons of
  // programs of this class (their windows as embedded into trayer), and the
  // other windows of the class that are on the screen.
  std::vector<std::string> TrayIcons(const std::string& windowClass) const;
  std::vector<std::string> VisibleWindows(const std::string& windowClass) const;
  // The top-level window of this exact title that is on the screen, or "".
  std::string VisibleWindowNamed(const std::string& title) const;
  // A top-level window's geometry as "WxH+X+Y" and whether it is mapped.
  std::string Geometry(const std::string& window) const;
  bool Mapped(const std::string& window) const;
  // How often a top-level window has been put on the screen and taken off
  // it since the display started.
  int Maps(const std::string& window) const;
  int Unmaps(const std::string& window) const;

  void DoubleClick(const std::string& window) const;
  void RightClick(const std::string& window) const;
  // Gives the window the keyboard and types the keys (xdotool key names);
  // an open menu has the keyboard already.
  void Keys(const std::string& window, const std::string& keys) const;

 private:
  std::string Display;
  std::optional<ChildProcess> Server;
  std::optional<ChildProcess> Tray;
  // xev's notes of the screen's top-level windows.
  std::filesystem::path WindowEvents;
  std::optional<ChildProcess> Watcher;
};

}  // namespace velmora::test
