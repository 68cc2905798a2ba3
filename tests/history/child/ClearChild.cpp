// A second process on a test's machine that deletes the whole history once:
//   history_clear_child <machine> <program folder> [end]
// It opens the history of the program folder, prints "ready", clears the
// history and then waits to be killed, or with "end" ends with 0.
#include "History.h"

#include "ErrorLog/ErrorLog.h"

#include <platform/Machine.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "end") == 0)) return 2;
  platform::SelectMachine(argv[1]);
  ProgramFolder = argv[2];
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  std::printf("ready\n");
  std::fflush(stdout);
  ClearHistory();
  if (argc == 4) return 0;
  for (;;) pause();
}
