#include "ProgramRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velmora::test {

namespace {

// The environment of this process with some variables replaced.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& replaced) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool keep = true;
    for (const auto& [name, value] : replaced)
      if (text.compare(0, name.size() + 1, name + "=") == 0) keep = false;
    if (keep) env.push_back(text);
  }
  for (const auto& [name, value] : replaced) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts a program; its standard output goes to outFd when that is not -1.
pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, int outFd) {
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const pid_t pid = fork();
  if (pid == 0) {
    if (outFd != -1) dup2(outFd, STDOUT_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

struct CommandResult {
  int Code = -1;
  std::string Out;
};

// Runs a tool to its end and collects what it prints.
CommandResult Command(std::vector<std::string> args, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = Spawn(std::move(args), env, out[1]);
  close(out[1]);
  CommandResult result;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.Out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.Code = WEXITSTATUS(status);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Tool(const char* name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (fs::exists(std::string(folder) + name)) return std::string(folder) + name;
  return name;
}

std::vector<std::string> VisibleWindows(pid_t pid, const std::string& namePattern, const std::vector<std::string>& env) {
  return Lines(Command({Tool("xdotool"), "search", "--all", "--pid", std::to_string(pid), "--onlyvisible", "--name",
                        namePattern},
                       env)
                   .Out);
}

// A caption as a whole-name pattern of xdotool's search.
std::string WholeName(const std::string& caption) {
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
  if (pipe(fds) != 0) return;
  std::vector<std::string> args = {Tool("Xvfb"), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp"};
  std::vector<char*> argv = Pointers(args);
  Pid = fork();
  if (Pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c;
  while (poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) Display = ":" + number;
}

XServer::~XServer() {
  if (Pid <= 0) return;
  kill(Pid, SIGTERM);
  waitpid(Pid, nullptr, 0);
}

ProgramRun RunProgram(const TestMachine& machine, const XServer* server, const ExpectedBox* box,
                      const fs::path& folder, int limitSeconds) {
  const fs::path program = (folder.empty() ? machine.Program : folder) / "Velmora";
  fs::copy_file(VELMORA_EXE, program, fs::copy_options::overwrite_existing);
  const fs::path runtime = machine.Root / "runtime";
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  const bool onX = server != nullptr && !server->Display.empty();
  const std::vector<std::string> env = Environment({{"QT_QPA_PLATFORM", onX ? "xcb" : "offscreen"},
                                                    {"DISPLAY", onX ? server->Display : ""},
                                                    {"XDG_RUNTIME_DIR", runtime.string()}});
  // The reference box registers nothing in the program's session.
  std::vector<std::string> referenceEnv = env;
  referenceEnv.push_back("VELMORA_SESSION=" + (machine.Root / "reference-session").string());

  ProgramRun run;
  const pid_t pid = Spawn({program.string()}, env, -1);
  if (pid <= 0) return run;
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) run.ExitCode = 128 + WTERMSIG(status);
      return run;
    }
    if (onX && box != nullptr && !answered) {
      const std::vector<std::string> found = VisibleWindows(pid, WholeName(box->Caption), env);
      if (!found.empty()) {
        run.BoxSeen = true;
        const std::string& window = found.back();
        // A box still being painted on a busy machine differs; one that
        // differs three times over is another box.
        for (int attempt = 0; attempt < 3 && run.BoxCompared != "same"; ++attempt) {
          std::this_thread::sleep_for(300ms);
          Command({Tool("xdotool"), "windowfocus", "--sync", window}, env);
          std::this_thread::sleep_for(300ms);
          const std::vector<std::string> verdict = Lines(
              Command({BOX_REFERENCE, window, box->Caption, box->Text, std::to_string(box->Type)}, referenceEnv).Out);
          run.BoxCompared = verdict.empty() ? "no verdict" : verdict.front();
        }
        Command({Tool("xdotool"), "windowfocus", "--sync", window}, env);
        Command({Tool("xdotool"), "key", "Return"}, env);
        answered = true;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  if (onX)
    for (const std::string& window : VisibleWindows(pid, ".", env))
      run.WindowsLeft.push_back(Command({Tool("xdotool"), "getwindowname", window}, env).Out);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return run;
}

std::vector<std::pair<std::string, std::string>> FolderContent(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> content;
  if (!fs::exists(folder)) return content;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      content.emplace_back(fs::relative(entry.path(), folder).string(), ReadHostFile(entry.path()));
  std::sort(content.begin(), content.end());
  return content;
}

}  // namespace velmora::test
