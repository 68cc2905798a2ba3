// The real program as a child process on an X server of the test's own,
// driven through xdotool: its windows found by caption, clicks at points of
// a window, keys sent to a window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

// Xvfb on a display it picks itself, for as long as the object lives.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  std::string Display;  // ":N", empty when the server did not start

 private:
  pid_t Pid = -1;
};

class ChildProgram {
 public:
  // Starts program on the server with these variables added to (or replacing
  // those of) this process's environment.
  ChildProgram(const std::filesystem::path& program, const XServer& server,
               const std::vector<std::pair<std::string, std::string>>& variables);
  ~ChildProgram();  // kills the child if it still runs
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // The id of the child's visible window with exactly this caption (UTF-8),
  // waiting up to the limit; empty when none appeared.
  std::string WaitForWindow(const std::string& caption, std::chrono::milliseconds limit);
  void ClickAt(const std::string& window, int x, int y);
  void Key(const std::string& window, const std::string& key);
  // The exit code, waiting up to the limit; -1 when it did not end.
  int WaitForExit(std::chrono::milliseconds limit);

 private:
  std::string Xdotool(const std::vector<std::string>& arguments);

  std::vector<std::string> Env;
  pid_t Pid = -1;
  int ExitCode = -1;
};

}  // namespace velmora::test
