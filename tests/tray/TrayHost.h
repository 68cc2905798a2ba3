// What the launcher's tests need around a real launcher: an X server of the
// test's own with a notification area, and the X clients that look at and
// drive its windows.
#pragma once

#include "support/x11/ChildProcess.h"
#include "support/x11/XServer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// Polls condition every 50 ms until it holds or the time is up. The bound is
// long: the programs run beside builds and other tests, sanitized too, and a
// condition that comes ends the wait at once.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

// The X server with trayer as the notification area and xev noting the
// screen's windows; its notes go into folder. Throws when any of them does
// not start.
class XDisplay : public XServer {
 public:
  explicit XDisplay(const std::filesystem::path& folder);

  // The notification-area icons of programs of this class (their windows as
  // embedded into trayer), and the other windows of the class that are on
  // the screen.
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
  // How often a window that the window manager leaves alone (a menu, a
  // tooltip) has been put on the screen since the display started; Qt may
  // make a menu's window anew each time it opens.
  int PopupMaps() const;

  void DoubleClick(const std::string& window) const;
  void RightClick(const std::string& window) const;
  // Two right clicks at the same point, the second one gap after the first.
  void RightClickTwice(const std::string& window, std::chrono::milliseconds gap) const;

 private:
  // Both end before the server, xev first.
  std::optional<ChildProcess> Tray;
  // xev's notes of the screen's top-level windows.
  std::filesystem::path WindowEvents;
  std::optional<ChildProcess> Watcher;
};

}  // namespace velmora::test
