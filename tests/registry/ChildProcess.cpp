/*
 * Runs the registry helper program as a forked child with its standard output on a pipe. Start
 * puts the REGISTRY_CHILD path and the machine folder before the arguments. The parent keeps only
 * the pipe's reading end. Wait and Stop set Pid to -1, so a second call does nothing.
 */
#include "ChildProcess.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace registry_test {

Child Start(const velmora::test::TestMachine& machine, std::vector<std::string> args, int input) {
  args.insert(args.begin(), {REGISTRY_CHILD, machine.Machine.string()});
  int pipeEnds[2];
  // A failed pipe gives a default Child with Pid -1, which RunChild and Wait treat as not started.
  if (pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (input >= 0) dup2(input, STDIN_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv fails: exit code 127 reports it.
    _exit(127);
  }
  // Without closing the write end here, reads in the parent would never see end of file.
  close(pipeEnds[1]);
  return {pid, pipeEnds[0]};
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

std::string ReadLine(int fd) {
  std::string line;
  for (char c = 0; read(fd, &c, 1) == 1 && c != '\n';) line += c;
  return line;
}

std::pair<int, std::string> RunChild(const velmora::test::TestMachine& machine, std::vector<std::string> args) {
  Child child = Start(machine, std::move(args));
  if (child.Pid < 0) return {-1, ""};
  std::string output = ReadAll(child.Output);
  close(child.Output);
  int status = 0;
  waitpid(child.Pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

int Wait(Child& child) {
  if (child.Pid <= 0) return -1;
  // Draining the output first keeps the child from blocking on a full pipe before it can exit.
  ReadAll(child.Output);
  close(child.Output);
  int status = 0;
  waitpid(child.Pid, &status, 0);
  child.Pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(Child& child) {
  if (child.Pid <= 0) return;
  kill(child.Pid, SIGKILL);
  waitpid(child.Pid, nullptr, 0);
  close(child.Output);
  child.Pid = -1;
}

}  // namespace registry_test
