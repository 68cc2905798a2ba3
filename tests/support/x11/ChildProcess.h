// Processes that a test starts: the programs under test, an X server and the
// X clients that look at their windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// Variables a child gets on top of this process's environment, replacing
// those of the same name.
using Variables = std::map<std::string, std::string>;

// A process started by the test, the program found on the PATH when its name
// has no slash; standard input from /dev/null, standard output and error
// appended to outputFile, and passedFd, unless it is -1, as descriptor 3.
// Throws std::runtime_error when it cannot start.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments, const Variables& variables = {},
                        const std::string& outputFile = "/dev/null", int passedFd = -1);
  // A child still running is asked to end first, so that an X server removes
  // its lock and socket, and killed when it does not within 10 seconds.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code once the process has ended, 128 + the signal for one ended
  // by a signal; nullopt while it still runs after the time given.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running() { return !WaitForExit(std::chrono::milliseconds(0)).has_value(); }

  pid_t Pid = -1;

 private:
  std::optional<int> ExitCode;
};

// Runs a program (as ChildProcess finds it) to its end; what it wrote on its
// standard output. Its standard error goes to /dev/null.
std::string Command(const std::vector<std::string>& arguments, const Variables& variables = {});

// The lines of a text that are not empty.
std::vector<std::string> Lines(const std::string& text);

}  // namespace velmora::test
