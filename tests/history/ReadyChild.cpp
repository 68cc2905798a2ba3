/*
 * Starts program in a forked child, with its standard output sent into a pipe, and returns its pid
 * once the child has written exactly ready and a newline. Other bytes, or an end of output before
 * them, get the child killed and reaped and give -1, as a failed fork does.
 */
#include "ReadyChild.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace history_test {

pid_t StartReadyChild(const char* program, const velmora::test::TestMachine& machine,
                      const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{program, machine.Machine.string(), machine.ProgramWinPath()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(program, argv.data());
    _exit(127);
  }
  // Without closing the parent's write end, read would never see end of file from a child that
  // ends without writing.
  close(out[1]);
  char ready[6] = {};
  size_t got = 0;
  while (got < sizeof ready) {
    const ssize_t n = read(out[0], ready + got, sizeof ready - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(out[0]);
  if (pid > 0 && std::string(ready, got) != "ready\n") {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

}  // namespace history_test
