/*
 * Starts the program under test as a child process on an Xvfb server of the test's own, and drives
 * it through xdotool. XServer launches Xvfb and reads the display number it reports through a
 * pipe. ChildProgram builds an environment that points at that display and keeps it, so each
 * xdotool child it spawns reaches the same server. Windows are found by the child's pid and exact
 * caption. The exit status is reaped once and cached, so WaitForExit and the destructor never reap
 * twice.
 */
#include "ChildRun.h"

#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmora::test {

namespace {

// The pointers point into texts, so texts must outlive them; Spawn takes its vectors by value,
// which keeps them alive until exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, stdout goes to outFd or /dev/null and stderr always to /dev/null; _exit(127) ends
// a child whose exec failed. The parent gets the pid, or -1 if fork failed.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, int outFd) {
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(outFd != -1 ? outFd : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// A caption as a whole-name pattern of xdotool's search.
std::string WholeName(const std::string& caption) {
  // Every regular-expression sign is escaped and the name anchored, so "Help (1)" becomes "^Help
  // \(1\)$" and matches only that caption.
  std::string pattern = "^";
  for (const char c : caption) {
    if (std::strchr(".^$*+?()[]{}|\\", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

XServer::XServer() {
  int fds[2];
  // If the pipe cannot be made, Pid stays -1 and Display empty.
  if (pipe(fds) != 0) return;
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                   "-dpi", "96", "-nolisten", "tcp"};
  std::vector<char*> argv = Pointers(args);
  Pid = fork();
  if (Pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its write end, so a read returns end-of-file if Xvfb exits without writing.
  close(fds[1]);
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c;
  while (poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) Display = ":" + number;
}

XServer::~XServer() {
  if (Pid <= 0) return;
  // The server is asked to end, then reaped so it does not linger as a zombie.
  kill(Pid, SIGTERM);
  waitpid(Pid, nullptr, 0);
}

ChildProgram::ChildProgram(const std::filesystem::path& program, const XServer& server,
                           const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::pair<std::string, std::string>> replaced = variables;
  replaced.emplace_back("DISPLAY", server.Display);
  replaced.emplace_back("QT_QPA_PLATFORM", "xcb");
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const auto& [name, value] : replaced)
      if (text.compare(0, name.size() + 1, name + "=") == 0) keep = false;
    if (keep) Env.push_back(text);
  }
  // The replaced entries go last; Env is kept so the xdotool children see the same DISPLAY.
  for (const auto& [name, value] : replaced) Env.push_back(name + "=" + value);
  Pid = Spawn({program.string()}, Env, -1);
}

ChildProgram::~ChildProgram() {
  // A child that has already exited is left alone; a running one is killed and reaped.
  if (Pid <= 0 || WaitForExit(std::chrono::milliseconds(0)) != -1) return;
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
}

std::string ChildProgram::Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"xdotool"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = Spawn(args, Env, out[1]);
  // The parent's copy of the write end is closed first, or the read below would never see
  // end-of-file.
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  // The xdotool child is reaped after its output is read to the end.
  if (pid > 0) waitpid(pid, nullptr, 0);
  return text;
}

std::string ChildProgram::WaitForWindow(const std::string& caption, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The do-while searches at least once, even with a zero limit.
  do {
    const std::string found =
        Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(Pid), "--name", WholeName(caption)});
    if (!found.empty()) {
      // Give the window a moment to take its place and its size.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // Only the first window id is returned when several match.
      return found.substr(0, found.find('\n'));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  return "";
}

void ChildProgram::ClickAt(const std::string& window, int x, int y) {
  // The pointer is moved relative to the window, then button 1 is clicked at that spot.
  Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  Xdotool({"click", "1"});
}

void ChildProgram::Key(const std::string& window, const std::string& key) {
  // --sync waits until the window has the focus, so the key reaches it.
  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"key", key});
}

int ChildProgram::WaitForExit(std::chrono::milliseconds limit) {
  // waitpid can reap a child only once, so the code found earlier is returned from the cache.
  if (ExitCode != -1) return ExitCode;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(Pid, &status, WNOHANG) == Pid) {
      // A child ended by a signal reports 128 plus the signal, so SIGKILL (9) gives 137.
      ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return ExitCode;
    }
    // A zero limit checks once and returns -1 if the child still runs.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace velmora::test
