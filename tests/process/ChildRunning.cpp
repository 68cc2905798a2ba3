/*
 * Runs the process_child program with the given arguments, captures its standard output through a
 * pipe, and waits for it, returning its exit code and all it printed.
 */
#include "ChildRunning.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

ChildResult RunProcessChild(std::vector<std::string> args) {
  args.insert(args.begin(), PROCESS_CHILD);
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  ChildResult result;
  char buffer[256];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) result.Output.append(buffer, static_cast<size_t>(n));
  ::close(output[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace velmora::test
