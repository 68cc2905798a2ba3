// A second process of a test's session (VELMORA_SESSION is inherited):
//   windows_child find <class> <title>        exit code 0 when found, 1 when not ("-" is null)
//   windows_child register <class> <title>    registers, prints "ready", keeps it until stdin ends
//   windows_child retitle <class> <a> <b>     registers as a, prints "ready", switches between
//                                             the titles until stdin ends
//   windows_child start <class> <title> <command line>
//                                             registers, starts the command line with WinExec,
//                                             prints "ready", keeps it until stdin ends
#include <platform/Windows.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

const char* NullFor(const char* argument) { return std::strcmp(argument, "-") == 0 ? nullptr : argument; }

void Ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

void WaitForEndOfInput() {
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
}

bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string command = argv[1];
  if (command == "find") return FindWindowA(NullFor(argv[2]), NullFor(argv[3])) != nullptr ? 0 : 1;
  if (command == "register") {
    platform::WindowRegistration window(argv[2], argv[3]);
    Ready();
    WaitForEndOfInput();
    return 0;
  }
  if (command == "retitle" && argc == 5) {
    platform::WindowRegistration window(argv[2], argv[3]);
    Ready();
    for (unsigned round = 0; !InputEnded(); ++round) window.SetTitle(argv[3 + round % 2]);
    return 0;
  }
  if (command == "start" && argc == 5) {
    platform::WindowRegistration window(argv[2], argv[3]);
    if (WinExec(argv[4], SW_SHOWNORMAL) <= 31) return 3;
    Ready();
    WaitForEndOfInput();
    return 0;
  }
  return 2;
}
