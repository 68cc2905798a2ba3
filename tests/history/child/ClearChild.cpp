// A second process on a test's machine that deletes the whole history once:
//   history_clear_child <machine> <program folder>
// It opens the history of the program folder, prints "ready", clears the
// history and then waits to be killed.
#include "History.h"

#include "ErrorLog/ErrorLog.h"

#include <platform/Machine.h>

#include <cstdio>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  platform::SelectMachine(argv[1]);
  ProgramFolder = argv[2];
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  std::printf("ready\n");
  std::fflush(stdout);
  ClearHistory();
  for (;;) pause();
}
