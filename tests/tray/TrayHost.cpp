#include "TrayHost.h"

#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace velmora::test {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const std::string& outputFile) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (!environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int failed = posix_spawnp(&Pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
}

ChildProcess::~ChildProcess() {
  // Asked to end first, so that an X server removes its lock file.
  if (!Running()) return;
  ::kill(Pid, SIGTERM);
  if (WaitForExit(std::chrono::milliseconds(10000))) return;
  ::kill(Pid, SIGKILL);
  WaitForExit(std::chrono::milliseconds(5000));
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!ExitCode) {
    int status = 0;
    if (::waitpid(Pid, &status, WNOHANG) == Pid)
      ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    else if (std::chrono::steady_clock::now() >= end)
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ExitCode;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // The test's own events go on meanwhile.
    QTest::qWait(50);
  }
}

namespace {

std::string Decimal(const std::string& hex) { return std::to_string(std::stoul(hex, nullptr, 16)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

XDisplay::XDisplay(const fs::path& folder) : WindowEvents(folder / "window-events.txt") {
  // Displays from 100 on are left to tests. A display is taken while the
  // process in its lock file lives; of servers started at once on one
  // display, the one whose process id is in the lock file has it.
  for (int number = 100; number < 200 && Display.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    if (pid_t owner = 0; (std::ifstream(lock) >> owner) && ::kill(owner, 0) == 0) continue;
    Server.emplace(std::vector<std::string>{"Xvfb", ":" + std::to_string(number), "-screen", "0", "1024x768x24",
                                            "-nolisten", "tcp"},
                   std::map<std::string, std::string>{}, "/dev/null");
    const auto ours = [&] {
      std::ifstream in(lock);
      pid_t owner = 0;
      return (in >> owner) && owner == Server->Pid;
    };
    Display = ":" + std::to_string(number);
    const bool up = WaitFor([&] {
      return !Server->Running() || (ours() && Run("xwininfo -root").find("Window id") != std::string::npos);
    });
    if (!up || !Server->Running()) {
      Server.reset();
      Display.clear();
    }
  }
  if (Display.empty()) throw std::runtime_error("no X server could be started");
  Watcher.emplace(std::vector<std::string>{"xev", "-root", "-event", "substructure", "-event", "property"},
                  std::map<std::string, std::string>{{"DISPLAY", Display}}, WindowEvents.string());
  // xev listens once it notes a change of the root window's name.
  std::smatch root;
  const std::string info = Run("xwininfo -root");
  if (!std::regex_search(info, root, std::regex(R"(Window id: (0x[0-9a-f]+))")))
    throw std::runtime_error("no root window");
  const std::string probe = "xdotool set_window --name velmora-test " + root[1].str();
  if (!WaitFor([&] {
        Run(probe);
        std::ifstream in(WindowEvents);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("PropertyNotify") != std::string::npos;
      }))
    throw std::runtime_error("xev did not start");
  Tray.emplace(std::vector<std::string>{"trayer", "--SetDockType", "true", "--edge", "top", "--align", "left",
                                        "--widthtype", "pixel", "--width", "160", "--heighttype", "pixel",
                                        "--height", "24", "--transparent", "false"},
               std::map<std::string, std::string>{{"DISPLAY", Display}}, "/dev/null");
  // trayer takes the notification area before it shows its panel.
  const bool shown = WaitFor([&] {
    const std::string tree = Run("xwininfo -root -tree");
    std::smatch panel;
    return std::regex_search(tree, panel, std::regex(R"((0x[0-9a-f]+) "panel": \("panel" "trayer"\))")) &&
           Mapped(Decimal(panel[1]));
  });
  if (!shown) throw std::runtime_error("trayer did not start");
}

XDisplay::~XDisplay() {
  Watcher.reset();
  Tray.reset();
  Server.reset();
}

std::map<std::string, std::string> XDisplay::Environment() const {
  return {{"DISPLAY", Display}, {"QT_QPA_PLATFORM", "xcb"}};
}

std::string XDisplay::Run(const std::string& command) const {
  std::string output;
  FILE* pipe = ::popen(("DISPLAY=" + Display + " " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  ::pclose(pipe);
  return output;
}

std::vector<std::string> XDisplay::TrayIcons(const std::string& windowClass) const {
  // In the window tree the screen's own windows have the least indentation;
  // an icon is a window of the class nested inside trayer's panel.
  const std::regex window(R"(^( +)(0x[0-9a-f]+) )");
  const std::string classes = "(\"" + windowClass + "\" \"" + windowClass + "\")";
  size_t topLevel = std::string::npos;
  std::vector<std::pair<size_t, std::string>> found;
  for (const std::string& line : Lines(Run("xwininfo -root -tree"))) {
    std::smatch match;
    if (!std::regex_search(line, match, window)) continue;
    const size_t indentation = match[1].length();
    topLevel = std::min(topLevel, indentation);
    if (line.find(classes) != std::string::npos) found.emplace_back(indentation, Decimal(match[2]));
  }
  std::vector<std::string> icons;
  for (const auto& [indentation, id] : found)
    if (indentation > topLevel) icons.push_back(id);
  return icons;
}

std::vector<std::string> XDisplay::VisibleWindows(const std::string& windowClass) const {
  const std::vector<std::string> icons = TrayIcons(windowClass);
  std::vector<std::string> windows;
  for (const std::string& id : Lines(Run("xdotool search --onlyvisible --class '^" + windowClass + "$'")))
    if (std::find(icons.begin(), icons.end(), id) == icons.end()) windows.push_back(id);
  return windows;
}

std::string XDisplay::VisibleWindowNamed(const std::string& title) const {
  const std::vector<std::string> found = Lines(Run("xdotool search --onlyvisible --name '^" + title + "$'"));
  return found.empty() ? std::string() : found.front();
}

std::string XDisplay::Geometry(const std::string& window) const {
  const std::string info = Run("xwininfo -id " + window);
  auto value = [&](const char* label) {
    std::smatch match;
    return std::regex_search(info, match, std::regex(std::string(label) + R"(: +(-?\d+))")) ? match[1].str()
                                                                                          : std::string("?");
  };
  return value("Width") + "x" + value("Height") + "+" + value("Absolute upper-left X") + "+" +
         value("Absolute upper-left Y");
}

bool XDisplay::Mapped(const std::string& window) const {
  return Run("xwininfo -id " + window).find("Map State: IsViewable") != std::string::npos;
}

namespace {

// Real (not synthetic) notifications of one kind for a child of the root
// window, as xev writes them.
int Notifications(const fs::path& events, const std::string& kind, const std::string& window) {
  std::ifstream in(events);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex notification(kind + R"( event, serial \d+, synthetic NO, window 0x[0-9a-f]+,\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+),)");
  int count = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), notification); match != std::sregex_iterator();
       ++match)
    if (Decimal((*match)[1]) == window) ++count;
  return count;
}

}  // namespace

int XDisplay::Maps(const std::string& window) const { return Notifications(WindowEvents, "MapNotify", window); }

int XDisplay::Unmaps(const std::string& window) const { return Notifications(WindowEvents, "UnmapNotify", window); }

void XDisplay::DoubleClick(const std::string& window) const {
  Run("xdotool mousemove --window " + window + " 8 8 click --repeat 2 --delay 80 1");
}

void XDisplay::RightClick(const std::string& window) const {
  Run("xdotool mousemove --window " + window + " 8 8 click 3");
}

void XDisplay::Keys(const std::string& window, const std::string& keys) const {
  if (!window.empty()) Run("xdotool windowfocus " + window);
  Run("xdotool key " + keys);
}

}  // namespace velmora::test
