/*
 * Starts test programs with posix_spawnp, with standard input from /dev/null and a chosen
 * environment. ChildProcess appends the child's output and errors to one file, reaps the child by
 * polling waitpid, and its destructor stops a child that still runs. Command runs a program to its
 * end and returns its standard output; Lines splits text into its non-empty lines.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::test {

namespace {

// Starts the program with its standard output on outputFd, its standard
// error on errorFd and passedFd, unless it is -1, as descriptor 3.
pid_t Spawn(const std::vector<std::string>& arguments, const Variables& variables, int outputFd, int errorFd,
            int passedFd = -1) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // An inherited variable is dropped when variables names it, so the given value replaces it:
    // inherited DISPLAY=:0 with {"DISPLAY", ":5"} passes only DISPLAY=:5.
    if (!variables.contains(variable.substr(0, variable.find('=')))) environment.push_back(variable);
  }
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // argv needs mutable char pointers, so the arguments are copied; argv and envp point into args
  // and environment, which must outlive the spawn call.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  // dup2 clears close-on-exec on the copy, so descriptor 3 survives into the child even when
  // passedFd has that flag set.
  if (passedFd != -1) posix_spawn_file_actions_adddup2(&actions, passedFd, 3);
  pid_t pid = -1;
  // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
  return pid;
}

// A descriptor that closes with the object.
struct Descriptor {
  explicit Descriptor(int fd) : Fd(fd) {}
  ~Descriptor() {
    if (Fd != -1) ::close(Fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const Variables& variables,
                           const std::string& outputFile, int passedFd) {
  // Close-on-exec, so that no later child keeps the file open.
  const Descriptor output(::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (output.Fd == -1) throw std::runtime_error("cannot open " + outputFile);
  // Both streams share one descriptor, and O_APPEND keeps their writes from overwriting each
  // other; the parent's copy closes when this constructor returns.
  Pid = Spawn(arguments, variables, output.Fd, output.Fd, passedFd);
}

ChildProcess::~ChildProcess() {
  if (!Running()) return;
  ::kill(Pid, SIGTERM);
  // A child ignoring SIGTERM is waited on for 10 seconds, then killed with SIGKILL and waited on
  // for 5 more.
  if (WaitForExit(std::chrono::milliseconds(10000))) return;
  ::kill(Pid, SIGKILL);
  WaitForExit(std::chrono::milliseconds(5000));
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ExitCode) {
    int status = 0;
    // WNOHANG lets the loop check the deadline. A signal gives 128 plus its number, e.g. 143 for
    // SIGTERM. ExitCode is kept, so later calls return it without waiting on a pid that is already
    // reaped.
    if (::waitpid(Pid, &status, WNOHANG) == Pid)
      ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else if (std::chrono::steady_clock::now() >= end)
      break;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // nullopt means the child still ran when the limit passed.
  return ExitCode;
}

std::string Command(const std::vector<std::string>& arguments, const Variables& variables) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + arguments[0]);
  const Descriptor in(fds[0]);
  pid_t pid = -1;
  {
    // The parent's write end closes at the end of this block, before reading; while it stays open,
    // read would never see end of file. Standard error goes to /dev/null.
    const Descriptor out(fds[1]);
    const Descriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    pid = Spawn(arguments, variables, out.Fd, null.Fd);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(in.Fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::waitpid(pid, nullptr, 0);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and empty lines are skipped: "a\n\nb\n" gives "a" and "b"; carriage
  // returns stay in the lines.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace velmora::test
