#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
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
  for (int attempt = 0; attempt < 3 && Display.empty(); ++attempt) {
    Start();
    if (!Display.empty() && Answers()) break;
    Server.reset();
    Display.clear();
  }
}

void XServer::Start() {
  // Xvfb chooses a display on which it can listen on every socket, the
  // abstract one that every process of the machine shares too, and writes
  // its number once it accepts clients. -noreset: the short-lived clients
  // that look at the screen would otherwise reset it as each one leaves.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  try {
    Server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24",
                                            "-dpi", "96", "-nolisten", "tcp"},
                   Variables{}, "/dev/null", fds[1]);
  } catch (const std::runtime_error&) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  ::close(fds[1]);
  // The number ends with a newline; an end of the pipe without one is the
  // server's end.
  std::string written;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (written.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready = {fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[32];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    written.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (const size_t end = written.find('\n'); end != std::string::npos && end > 0 &&
                                             written.find_first_not_of("0123456789") == end)
    Display = ":" + written.substr(0, end);
}

bool XServer::Answers() const {
  // A token of this object's alone, put on the root window and read back:
  // a display that some other server answers on does not hold it.
  std::random_device device;
  const std::string token = std::to_string(::getpid()) + "-" + std::to_string(device()) + std::to_string(device());
  Run({"xprop", "-root", "-f", "VELMORA_TEST_SERVER", "8s", "-set", "VELMORA_TEST_SERVER", token});
  return Run({"xprop", "-root", "VELMORA_TEST_SERVER"}) == "VELMORA_TEST_SERVER(STRING) = \"" + token + "\"\n";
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
