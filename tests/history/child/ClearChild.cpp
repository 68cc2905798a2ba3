// A second process on a test's machine that deletes the whole history once:
//   history_clear_child <machine> <program folder> [end | apply MTU]
// It opens the history of the program folder, prints "ready", clears the
// history and then waits to be killed, or with "end" ends with 0. With
// "apply" it then applies, as a window that shows the registry would, the
// settings that the registry holds with that MTU, and ends with 0.
#include "Catalog.h"
#include "History.h"

#include "ErrorLog/ErrorLog.h"

#include <platform/Machine.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
  const bool end = argc == 4 && std::strcmp(argv[3], "end") == 0;
  const bool apply = argc == 5 && std::strcmp(argv[3], "apply") == 0;
  if (argc != 3 && !end && !apply) return 2;
  platform::SelectMachine(argv[1]);
  ProgramFolder = argv[2];
  std::vector<HISTORY_EVENT> events;
  InitHistory(&events);
  std::printf("ready\n");
  std::fflush(stdout);
  ClearHistory();
  if (apply) {
    OPTIMIZATION_DATA data;
    ReadCurrentSettings(&data);
    data.MTU = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    ApplySettings(data, HISTORY_KIND_OPTIMIZATION);
  }
  if (end || apply) return 0;
  for (;;) pause();
}
