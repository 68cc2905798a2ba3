#include "XServer.h"

#include <signal.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace velmora::test {

namespace {

// Checks the condition every 50 ms until it holds or the time is up.
bool Poll(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

XServer::XServer() {
  // Displays from 100 on are left to tests. A display is taken while the
  // process in its lock file lives, starting, serving or ending; Xvfb itself
  // takes over a lock that a dead server left. Of servers started at once on
  // one display, the one whose process id is in the lock file has it.
  for (int number = 100; number < 200 && Display.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    if (pid_t owner = 0; (std::ifstream(lock) >> owner) && ::kill(owner, 0) == 0) continue;
    Server.emplace(std::vector<std::string>{"Xvfb", ":" + std::to_string(number), "-screen", "0", "1280x1024x24",
                                            "-dpi", "96", "-nolisten", "tcp"});
    Display = ":" + std::to_string(number);
    const bool up = Poll(
        [&] {
          pid_t owner = 0;
          return !Server->Running() || ((std::ifstream(lock) >> owner) && owner == Server->Pid &&
                                        Run({"xwininfo", "-root"}).find("Window id") != std::string::npos);
        },
        std::chrono::seconds(10));
    if (!up || !Server->Running()) {
      Server.reset();
      Display.clear();
    }
  }
}

Variables XServer::Environment() const { return {{"DISPLAY", Display}, {"QT_QPA_PLATFORM", "xcb"}}; }

std::string XServer::Run(const std::vector<std::string>& arguments) const {
  return Command(arguments, {{"DISPLAY", Display}});
}

std::vector<std::string> XServer::WindowsNamed(const std::string& pattern, pid_t pid) const {
  std::vector<std::string> arguments = {"xdotool", "search", "--all", "--onlyvisible"};
  if (pid != 0) arguments.insert(arguments.end(), {"--pid", std::to_string(pid)});
  arguments.insert(arguments.end(), {"--name", pattern});
  return Lines(Run(arguments));
}

std::string XServer::WaitForWindow(const std::string& title, std::chrono::milliseconds limit, pid_t pid) const {
  std::vector<std::string> found;
  if (!Poll([&] { return !(found = WindowsNamed(WholeName(title), pid)).empty(); }, limit)) return "";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return found.front();
}

std::string XServer::WindowName(const std::string& window) const {
  return Run({"xdotool", "getwindowname", window});
}

void XServer::Click(const std::string& window, int x, int y, int button, int count) const {
  Run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat",
       std::to_string(count), "--delay", "80", std::to_string(button)});
}

void XServer::Focus(const std::string& window) const { Run({"xdotool", "windowfocus", "--sync", window}); }

void XServer::Keys(const std::string& window, const std::string& keys) const {
  if (!window.empty()) Focus(window);
  std::vector<std::string> arguments = {"xdotool", "key"};
  std::istringstream names(keys);
  for (std::string name; names >> name;) arguments.push_back(name);
  Run(arguments);
}

std::string WholeName(const std::string& title) {
  std::string pattern = "^";
  for (const char c : title) {
    if (std::strchr(".^$*+?()[]{}|\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace velmora::test
