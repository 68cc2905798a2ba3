// An X server of the test's own, and the X clients (xdotool, xwininfo) that
// find the windows shown on it, click them and type into them. Windows are
// named by their decimal ids.
#pragma once

#include "support/x11/ChildProcess.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// Xvfb on a display that no other program answers on, for as long as the
// object lives; started with -noreset, so that it keeps its state when its
// last client leaves. Its screen is 1280 x 1024 at 96 dpi, the dpi of the
// offscreen platform, so that a window lays itself out there as in the
// offscreen tests.
class XServer {
 public:
  XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  std::string Display;  // ":N", empty when the server did not start

  // The variables with which a Qt program shows its windows here.
  Variables Environment() const;
  // Runs an X client against this display; what it printed.
  std::string Run(const std::vector<std::string>& arguments) const;

  // The windows on the screen whose title matches the pattern (a regular
  // expression of xdotool's), of process pid only when it is not 0.
  std::vector<std::string> WindowsNamed(const std::string& pattern, pid_t pid = 0) const;
  // The first window on the screen titled exactly so (UTF-8), waiting up to
  // the limit; "" when none appeared. Without a window manager a window has
  // its place and size before it is mapped, and its program takes the
  // clicks and keys sent to it after its mapping in turn.
  std::string WaitForWindow(const std::string& title, std::chrono::milliseconds limit, pid_t pid = 0) const;
  std::string WindowName(const std::string& window) const;

  // Clicks at a point of the window, count times in a row.
  void Click(const std::string& window, int x, int y, int button = 1, int count = 1) const;
  // Gives the window the keyboard and waits until it has it.
  void Focus(const std::string& window) const;
  // Types the keys (xdotool key names, separated by blanks), first giving
  // the window the keyboard unless window is "" (an open menu has it).
  void Keys(const std::string& window, const std::string& keys) const;

 private:
  // Starts Xvfb and sets Display once it accepts clients.
  void Start();
  // Whether the display is this server's.
  bool Answers() const;

  std::optional<ChildProcess> Server;
};

// A title as a pattern of xdotool's that matches it whole.
std::string WholeName(const std::string& title);

}  // namespace velmora::test
